// The Reader with its tools: the search bar and its keys, the reveal of the
// active match, the side panel's refit and observers, the status bar's text
// state, the themes, the outline, and what a Reader made again remembers.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest'
import { userEvent } from 'vitest/browser'
import { nextTick } from 'vue'
import { makeOutlinedPdf } from '../panel/test-support/outlinedPdf.js'
import { makePdf } from '../test-support/makePdf.js'
import { resizeViewport } from '../toolbar/test-support/viewportSize.js'
import {
  key,
  lastPosition,
  mountReader,
  openDocument,
  unmountReader,
  viewportOf,
} from './test-support/readerHarness.js'

const startSize = [window.innerWidth, window.innerHeight]
beforeAll(() => resizeViewport(1280, 800))
afterAll(() => resizeViewport(...startSize))

const find = (reader, selector) => reader.element.querySelector(selector)
const statusOf = (reader) => find(reader, '.search-status')?.textContent
const pressFind = () => key({ key: 'f', code: 'KeyF', ctrlKey: true })

// Opens the search bar with Ctrl+F, types the query and waits until the
// search has gone through the document.
async function search(reader, text) {
  pressFind()
  await vi.waitFor(() => expect(document.activeElement).toBe(find(reader, '.search-field')))
  await userEvent.fill(find(reader, '.search-field'), text)
  await vi.waitFor(() => expect(statusOf(reader)).toMatch(/^第 \d+ \/ \d+ 处/), { timeout: 10000 })
}

// The visible part of the viewport, without its scrollbars.
function viewportBox(reader) {
  const viewport = viewportOf(reader)
  const { left, top } = viewport.getBoundingClientRect()
  return { left, top, right: left + viewport.clientWidth, bottom: top + viewport.clientHeight }
}

function expectInside(inner, outer) {
  expect(inner.left).toBeGreaterThanOrEqual(outer.left - 0.5)
  expect(inner.right).toBeLessThanOrEqual(outer.right + 0.5)
  expect(inner.top).toBeGreaterThanOrEqual(outer.top - 0.5)
  expect(inner.bottom).toBeLessThanOrEqual(outer.bottom + 0.5)
}

const activeMark = (reader) => find(reader, 'mark.active-match')

// Twenty pages, the word "needle" on pages 3 and 9 only.
const needlePages = Array.from({ length: 20 }, (_, index) => ({
  text: index === 2 || index === 8 ? 'A needle on this page' : `Page ${index + 1}`,
}))

describe('the search bar in the Reader', () => {
  it('opens with Ctrl+F, the focus in its field, and Escape closes it without taking the key from the shell', async () => {
    const reader = await mountReader(await openDocument(3))
    const opening = pressFind()
    expect(opening.defaultPrevented).toBe(true)
    await vi.waitFor(() => expect(document.activeElement).toBe(find(reader, '.search-field')))
    const closing = key({ key: 'Escape', code: 'Escape' })
    await nextTick()
    expect(find(reader, '.search-bar')).toBeNull()
    expect(closing.defaultPrevented).toBe(false)
  })

  it('closes the compact view menu first, with the focus back on its toggle, and the search bar then', async () => {
    await resizeViewport(1000, 800)
    try {
      const reader = await mountReader(await openDocument(3))
      pressFind()
      await vi.waitFor(() => expect(find(reader, '.search-bar')).not.toBeNull())
      const toggle = find(reader, '.view-menu-toggle')
      await userEvent.click(toggle)
      expect(toggle.getAttribute('aria-expanded')).toBe('true')
      key({ key: 'Escape', code: 'Escape' })
      await nextTick()
      expect(toggle.getAttribute('aria-expanded')).toBe('false')
      expect(document.activeElement).toBe(toggle)
      expect(find(reader, '.search-bar')).not.toBeNull()
      key({ key: 'Escape', code: 'Escape' })
      await nextTick()
      expect(find(reader, '.search-bar')).toBeNull()
    } finally {
      await resizeViewport(1280, 800)
    }
  })
})

describe('revealing the active match', () => {
  it('waits for the text layer of the page jumped to, then scrolls by the least that shows the match', async () => {
    // At 300 % the text near the page's top lies below a short viewport.
    const reader = await mountReader(await openDocument(3), { fit: '', scale: 3 }, { width: 900, height: 300 })
    await search(reader, 'Page 3')
    await vi.waitFor(() => expect(activeMark(reader)).not.toBeNull())
    await vi.waitFor(() => expectInside(activeMark(reader).getBoundingClientRect(), viewportBox(reader)))
    // The smallest movement downwards brings the match's bottom edge to the viewport's.
    expect(activeMark(reader).getBoundingClientRect().bottom).toBeCloseTo(viewportBox(reader).bottom, 0)
    expect(viewportOf(reader).scrollLeft).toBe(0)
  })

  it('follows the active match across one page, sideways both ways', async () => {
    const wide = makePdf({ pages: [{ size: [2000, 300], text: `needle${' '.repeat(150)}needle` }] })
    const reader = await mountReader(await openDocument(wide), { fit: '', scale: 2 })
    await search(reader, 'needle')
    expect(statusOf(reader)).toBe('第 1 / 2 处')
    // Painting a match rebuilds the marks of its text item.
    const mark = (index) => reader.element.querySelectorAll('.textLayer mark')[index]
    const box = (index) => mark(index).getBoundingClientRect()
    expect(box(0).right).toBeLessThan(viewportBox(reader).right)
    expect(box(1).left).toBeGreaterThan(viewportBox(reader).right)

    await userEvent.click(find(reader, '[aria-label="下一处匹配"]'))
    await vi.waitFor(() => expect(mark(1).classList.contains('active-match')).toBe(true))
    await vi.waitFor(() => expect(box(1).right).toBeCloseTo(viewportBox(reader).right, 0))
    expectInside(box(1), viewportBox(reader))

    await userEvent.click(find(reader, '[aria-label="下一处匹配"]'))
    await vi.waitFor(() => expect(mark(0).classList.contains('active-match')).toBe(true))
    await vi.waitFor(() => expect(box(0).left).toBeCloseTo(viewportBox(reader).left, 0))
    expect(statusOf(reader)).toBe('第 1 / 2 处')
  })
})

describe('a Reader made again for the same document', () => {
  it('reopens its panel and its search, restores the hit without a jump and keeps the way back', async () => {
    const doc = await openDocument(needlePages)
    const first = await mountReader(doc, { page: 1 })
    await search(first, 'needle')
    await vi.waitFor(() => expect(lastPosition(first).page).toBe(3))
    await userEvent.click(find(first, '[aria-label="下一处匹配"]'))
    await vi.waitFor(() => expect(lastPosition(first).page).toBe(9))
    await userEvent.click(find(first, '[aria-label="页面缩略图"]'))
    await vi.waitFor(() => expect(find(first, '.page-panel .thumbnail-list')).not.toBeNull())
    await unmountReader(first)

    const second = await mountReader(doc, { page: 12 })
    expect(find(second, '.search-field').value).toBe('needle')
    expect(find(second, '.page-panel .thumbnail-list')).not.toBeNull()
    expect(find(second, '[aria-label="页面缩略图"]').getAttribute('aria-pressed')).toBe('true')
    await vi.waitFor(() => expect(statusOf(second)).toBe('第 2 / 2 处'), { timeout: 10000 })
    expect(second.named('onPosition').map(([, position]) => position.page)).not.toContain(9)
    expect(lastPosition(second).page).toBe(12)

    await userEvent.click(find(second, '.status-back'))
    await vi.waitFor(() => expect(lastPosition(second).page).toBe(3))
    await userEvent.click(find(second, '.status-back'))
    await vi.waitFor(() => expect(lastPosition(second).page).toBe(1))
    expect(find(second, '.status-back')).toBeNull()
  })
})

describe('the side panel in the Reader', () => {
  // Counts the intersection observers made and those still connected.
  const RealObserver = window.IntersectionObserver
  let live
  afterEach(() => {
    window.IntersectionObserver = RealObserver
  })
  function countObservers() {
    live = new Set()
    window.IntersectionObserver = class extends RealObserver {
      constructor(callback, options) {
        super(callback, options)
        this.rootElement = options.root
        live.add(this)
      }

      disconnect() {
        live.delete(this)
        super.disconnect()
      }
    }
  }
  const observersOn = (element) => [...live].filter((observer) => observer.rootElement === element).length

  it('fits the width again when it opens, switches and closes, and reports the new scale', async () => {
    const reader = await mountReader(await openDocument(3), { fit: 'width' })
    const fitted = () => (viewportOf(reader).clientWidth - 64) / 612
    const full = fitted()
    expect(lastPosition(reader).scale).toBeCloseTo(full, 6)

    await userEvent.click(find(reader, '[aria-label="页面缩略图"]'))
    await vi.waitFor(() => expect(lastPosition(reader).scale).toBeCloseTo(full - 158 / 612, 6))
    expect(lastPosition(reader).scale).toBeCloseTo(fitted(), 6)

    await search(reader, 'Page')
    await userEvent.click(find(reader, '.search-results-toggle'))
    // Results with entries take 24 % of the 1280 px window.
    await vi.waitFor(() => expect(lastPosition(reader).scale).toBeCloseTo(full - 268 / 612, 6))
    expect(find(reader, '.page-panel').getBoundingClientRect().width).toBe(268)

    await userEvent.click(find(reader, '.search-results-toggle'))
    await vi.waitFor(() => expect(lastPosition(reader).scale).toBeCloseTo(full, 6))
    expect(find(reader, '.page-panel')).toBeNull()
  })

  it('keeps one observer for the pages and one for the thumbnails when layout and panel change together', async () => {
    countObservers()
    const reader = await mountReader(await openDocument(30))
    expect(observersOn(viewportOf(reader))).toBe(1)
    const layout = find(reader, 'select[aria-label="阅读布局"]')
    layout.value = 'double'
    layout.dispatchEvent(new Event('change'))
    find(reader, '[aria-label="页面缩略图"]').click()
    await vi.waitFor(() => expect(find(reader, '.pages-stack.double')).not.toBeNull())
    const panel = find(reader, '.page-panel')
    await vi.waitFor(() => expect(observersOn(panel)).toBe(1))
    await nextTick()
    expect(observersOn(viewportOf(reader))).toBe(1)
    expect(live.size).toBe(2)
  })

  it('toggles the marks list from the status bar, whose switch row moves to the outline and back', async () => {
    const reader = await mountReader(await openDocument(3))
    const switchRow = () =>
      [...reader.element.querySelectorAll('.panel-switch button')].map((button) => button.getAttribute('aria-pressed'))
    await userEvent.click(find(reader, '.status-marks'))
    expect(switchRow()).toEqual(['false', 'true'])
    expect(find(reader, '.status-marks').getAttribute('aria-pressed')).toBe('true')
    await userEvent.click(reader.element.querySelectorAll('.panel-switch button')[0])
    expect(switchRow()).toEqual(['true', 'false'])
    expect(find(reader, '[aria-label="目录 / 书签"]').getAttribute('aria-pressed')).toBe('true')
    await userEvent.click(reader.element.querySelectorAll('.panel-switch button')[1])
    await userEvent.click(find(reader, '.status-marks'))
    expect(find(reader, '.page-panel')).toBeNull()
  })

  it('reads the outline once when mounted; an entry goes to its page and leaves the way back', async () => {
    const doc = await openDocument(makeOutlinedPdf())
    const getOutline = vi.spyOn(doc.pdf, 'getOutline')
    const reader = await mountReader(doc)
    await userEvent.click(find(reader, '[aria-label="目录 / 书签"]'))
    await vi.waitFor(() => expect(reader.element.querySelectorAll('.outline-entry')).toHaveLength(6))
    await userEvent.click([...reader.element.querySelectorAll('.outline-entry')][1])
    await vi.waitFor(() => expect(lastPosition(reader).page).toBe(5))
    await userEvent.click(find(reader, '[aria-label="目录 / 书签"]'))
    await userEvent.click(find(reader, '[aria-label="目录 / 书签"]'))
    await userEvent.click(find(reader, '.status-back'))
    await vi.waitFor(() => expect(lastPosition(reader).page).toBe(1))
    expect(getOutline).toHaveBeenCalledTimes(1)
  })

  it('shows an empty outline and the one mount message when the outline cannot be read', async () => {
    const doc = await openDocument(3)
    const pdf = {
      numPages: 3,
      getPage: (page) => doc.pdf.getPage(page),
      getOutline: () => Promise.reject(new Error('unreadable')),
    }
    const reader = await mountReader({ ...doc, pdf })
    await vi.waitFor(() => expect(reader.named('onError')).toEqual([['无法读取部分页面或目录，请检查文档。']]))
    await userEvent.click(find(reader, '[aria-label="目录 / 书签"]'))
    expect(find(reader, '.outline-empty').textContent.trim()).toBe('此文档没有目录书签')
  })
})

describe('the status bar and themes in the Reader', () => {
  it('tells whether the current page has text once its text layer is built', async () => {
    const reader = await mountReader(await openDocument([{ text: 'Words' }, { text: null }]), { mode: 'single' })
    const textStatus = () => find(reader, '.status-text')?.textContent ?? ''
    await vi.waitFor(() => expect(textStatus()).toBe('支持文字选择与复制'))
    expect(find(reader, '.status-page').textContent).toBe('第 1 页，共 2 页')
    await userEvent.click(find(reader, '[aria-label="下一页"]'))
    await vi.waitFor(() => expect(textStatus()).toBe('本页没有文字层，可导出图片'))
    expect(find(reader, '.status-page').textContent).toBe('第 2 页，共 2 页')
  })

  it('puts the theme chosen on the reader root and reports it', async () => {
    const reader = await mountReader(await openDocument(2))
    await userEvent.selectOptions(find(reader, 'select[aria-label="护眼模式"]'), 'dark')
    await vi.waitFor(() => expect(lastPosition(reader).theme).toBe('dark'))
    expect([...find(reader, '.reader').classList]).toEqual(['reader', 'theme-dark'])
  })
})
