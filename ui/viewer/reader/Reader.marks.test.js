// Personal marks in the Reader: made from a selection over the real text
// layer and drawn over the pages, opened from the list, kept as a draft
// across a Reader made again, and the two floating bars at the bottom.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest'
import { userEvent } from 'vitest/browser'
import { nextTick } from 'vue'
import { markKey } from '../marks/markRules.js'
import { resizeViewport } from '../toolbar/test-support/viewportSize.js'
import { lastPosition, mountReader, openDocument, unmountReader, viewportOf } from './test-support/readerHarness.js'

const startSize = [window.innerWidth, window.innerHeight]
beforeAll(() => resizeViewport(1280, 800))
afterAll(() => resizeViewport(...startSize))
afterEach(() => {
  document.getSelection().removeAllRanges()
  for (const key of Object.keys(localStorage)) if (key.startsWith('vexa-mark')) localStorage.removeItem(key)
})

const find = (reader, selector) => reader.element.querySelector(selector)
const findAll = (reader, selector) => [...reader.element.querySelectorAll(selector)]
const keyOf = (doc) => markKey(doc.pdf.fingerprints, doc.size)
const runOf = (reader, page) => find(reader, `.pdf-page[data-page="${page}"] .textLayer span[role="presentation"]`)

// Selects from `offset` in page `from`'s text to `end` in page `to`'s, as a
// drag over the text layer leaves it, and waits for the selection bar.
async function selectText(reader, from, offset, to, end) {
  await vi.waitFor(() => expect(runOf(reader, from) && runOf(reader, to)).toBeTruthy(), { timeout: 5000 })
  document.getSelection().setBaseAndExtent(runOf(reader, from).firstChild, offset, runOf(reader, to).firstChild, end)
  await vi.waitFor(() => expect(document.querySelector('.selection-bar')).not.toBeNull())
}

function viewportBox(reader) {
  const viewport = viewportOf(reader)
  const { left, top } = viewport.getBoundingClientRect()
  return { left, top, right: left + viewport.clientWidth, bottom: top + viewport.clientHeight }
}

const inside = (inner, outer) =>
  inner.left >= outer.left - 0.5 &&
  inner.right <= outer.right + 0.5 &&
  inner.top >= outer.top - 0.5 &&
  inner.bottom <= outer.bottom + 0.5

// A highlight of the words near the top of two pages, as stored.
function storedHighlight(pages) {
  const rects = [[72, 690, 150, 720]]
  return { id: 'h1', kind: 'highlight', page: pages[0], parts: pages.map((page) => ({ page, rects })), quote: 'Page' }
}

describe('marks in the Reader', () => {
  it('highlights a selection over pages 2 and 3, draws it on both and lists it in the opened panel', async () => {
    const doc = await openDocument(4)
    const reader = await mountReader(doc, { fit: '', scale: 0.4 })
    await selectText(reader, 2, 0, 3, 4)
    await userEvent.click(document.querySelector('.selection-highlight'))
    const stored = JSON.parse(localStorage.getItem(keyOf(doc)))
    expect(stored).toHaveLength(1)
    const [mark] = stored
    expect([mark.kind, mark.page, mark.parts.map((part) => part.page)]).toEqual(['highlight', 2, [2, 3]])
    expect(mark.position).toEqual(reader.instance.capture())
    expect(document.getSelection().isCollapsed).toBe(true)
    await nextTick()
    expect(document.querySelector('.selection-bar')).toBeNull()
    expect(find(reader, '.status-marks').getAttribute('aria-pressed')).toBe('true')
    expect(findAll(reader, '.mark-entry .mark-page').map((line) => line.textContent)).toEqual(['第 2 页'])
    const drawnOn = (page) => findAll(reader, `.pdf-page[data-page="${page}"] .personal-overlay i.highlight`)
    await vi.waitFor(() => expect([1, 2, 3, 4].map((page) => drawnOn(page).length)).toEqual([0, 1, 1, 0]))
    expect(drawnOn(2)[0].dataset.markId).toBe(mark.id)
    expect(reader.named('onError')).toEqual([])
  })

  it('opens a highlight at its page with its first rectangle in view, though its second page is drawn first', async () => {
    const doc = await openDocument(8)
    localStorage.setItem(keyOf(doc), JSON.stringify([storedHighlight([3, 4])]))
    // Halfway down page 4: page 4 carries a surface and draws the second
    // part, page 3 lies too far above to carry one.
    const reader = await mountReader(doc, { page: 4, offset: 0.5, fit: '', scale: 1 })
    const rectOn = (page) => find(reader, `.pdf-page[data-page="${page}"] .personal-overlay i[data-mark-id="h1"]`)
    await vi.waitFor(() => expect(rectOn(4)).not.toBeNull())
    expect(find(reader, '.pdf-page[data-page="3"] .page-surface')).toBeNull()
    await userEvent.click(find(reader, '.status-marks'))
    await userEvent.click(find(reader, '.mark-open'))
    await vi.waitFor(() => expect(rectOn(3)).not.toBeNull())
    await vi.waitFor(() => expect(inside(rectOn(3).getBoundingClientRect(), viewportBox(reader))).toBe(true))
    await vi.waitFor(() => expect(lastPosition(reader).page).toBe(3))
    // The way back leads to where the mark was opened.
    await userEvent.click(find(reader, '.status-back'))
    await vi.waitFor(() => expect(lastPosition(reader)).toMatchObject({ page: 4, offset: expect.closeTo(0.5, 2) }))
  })

  it('keeps the draft and the open panel for a Reader made again, but not the undo steps', async () => {
    const doc = await openDocument(3)
    const first = await mountReader(doc, { fit: '', scale: 1 })
    await userEvent.click(find(first, '.status-marks'))
    await userEvent.click(find(first, '.marks-bookmark'))
    await userEvent.click(find(first, '.mark-save'))
    await userEvent.click(find(first, '.marks-bookmark'))
    await vi.waitFor(() => expect(document.activeElement).toBe(find(first, '.mark-editor input')))
    await userEvent.type(document.activeElement, ' draft')
    expect(find(first, '.marks-undo')).not.toBeNull()
    await unmountReader(first)

    const second = await mountReader(doc, { fit: '', scale: 1 })
    expect(find(second, '.status-marks').getAttribute('aria-pressed')).toBe('true')
    expect(find(second, '.mark-editor input').value).toBe('第 1 页 draft')
    expect(find(second, '.marks-undo')).toBeNull()
    await userEvent.click(find(second, '.mark-save'))
    expect(findAll(second, '.mark-title').map((title) => title.textContent)).toEqual(['第 1 页', '第 1 页 draft'])
  })

  it('stands the selection bar above the other-version notice while both are shown, each usable', async () => {
    const doc = await openDocument(2)
    const otherVersion = markKey(['0'.repeat(32), null], 1)
    localStorage.setItem(otherVersion, JSON.stringify([storedHighlight([1])]))
    localStorage.setItem('vexa-marked-name/test.pdf', JSON.stringify([otherVersion]))
    const reader = await mountReader(doc)
    const notice = () => document.querySelector('.other-version-notice')
    const bar = () => document.querySelector('.selection-bar')
    const above = (element) => window.innerHeight - element.getBoundingClientRect().bottom
    expect(above(notice())).toBeCloseTo(42, 5)

    await selectText(reader, 1, 0, 1, 4)
    const [barBox, noticeBox] = [bar().getBoundingClientRect(), notice().getBoundingClientRect()]
    expect(barBox.bottom).toBeLessThanOrEqual(noticeBox.top)
    expect(Math.abs(barBox.left + barBox.width / 2 - window.innerWidth / 2)).toBeLessThan(1)
    await userEvent.click(find(reader, '.other-version-notice button'))
    expect(notice()).toBeNull()
    // Alone, the bar stands where it belongs, and still takes the press.
    await selectText(reader, 1, 0, 1, 4)
    expect(above(bar())).toBeCloseTo(48, 5)
    await userEvent.click(document.querySelector('.selection-highlight'))
    expect(JSON.parse(localStorage.getItem(keyOf(doc)))).toHaveLength(1)
  })

  it('reports marks that cannot be read with the one message, and still reads the document', async () => {
    const doc = await openDocument(2)
    localStorage.setItem(keyOf(doc), '{ not json')
    const reader = await mountReader(doc)
    expect(reader.named('onError')).toEqual([['无法读取或保存本机标记，请检查存储空间。']])
    expect(lastPosition(reader).page).toBe(1)
  })
})
