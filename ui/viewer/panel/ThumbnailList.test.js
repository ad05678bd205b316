import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest'
import { page as browserPage } from 'vitest/browser'
import { h, nextTick, reactive } from 'vue'
import { closePdfDocument, openPdfDocument } from '../loading/documents.js'
import { makePdf } from '../test-support/makePdf.js'
import { mount } from '../test-support/mount.js'
import { PanelHarness } from './test-support/panelHarness.js'
import ThumbnailList from './ThumbnailList.vue'

const opened = []
const mounted = []
const initialViewport = [window.innerWidth, window.innerHeight]
beforeAll(() => browserPage.viewport(1200, 900))
afterAll(() => browserPage.viewport(...initialViewport))
afterEach(async () => {
  await Promise.all(mounted.splice(0).map((harness) => harness.unmount()))
  await Promise.all(opened.splice(0).map(closePdfDocument))
})

async function open(bytes) {
  const doc = await openPdfDocument(new File([bytes], 'thumbs.pdf'), () => Promise.reject(new Error('none')))
  opened.push(doc)
  return doc
}

// A thumbnail list inside a panel `height` px high; `list` adds to its props.
function mountThumbnails(doc, { height = 600, ...list } = {}) {
  const events = []
  const record =
    (name) =>
    (...args) =>
      events.push([name, ...args])
  const props = reactive({ current: 1, rotation: 0, sizes: new Map(), defaultSize: [612, 792], ...list })
  const harness = mount(
    PanelHarness,
    {
      height,
      panel: { value: 'thumbs', pageCount: doc.pdf.numPages },
      body: () =>
        h(ThumbnailList, {
          pdf: doc.pdf,
          pageCount: doc.pdf.numPages,
          ...props,
          onGoToPage: record('goToPage'),
          onSize: record('size'),
          onError: record('error'),
        }),
    },
    { width: 400, height },
  )
  mounted.push(harness)
  const panel = harness.element.querySelector('.page-panel')
  const named = (name) => events.filter(([event]) => event === name).map(([, ...args]) => args)
  return { harness, panel, props, named }
}

const thumbPages = (panel) => [...panel.querySelectorAll('[data-thumb]')]
const surfacePages = (panel) =>
  [...panel.querySelectorAll('[data-thumb]:has(.page-surface)')].map((button) => Number(button.dataset.thumb))
const buttonOf = (panel, page) => panel.querySelector(`[data-thumb="${page}"]`)

// The thumbnails whose buttons lie within 200 px of the panel's visible part.
function nearThumbnails(panel) {
  const view = panel.getBoundingClientRect()
  const bottom = view.top + panel.clientHeight
  return thumbPages(panel)
    .filter((button) => {
      const box = button.getBoundingClientRect()
      return box.bottom >= view.top - 200 && box.top <= bottom + 200
    })
    .map((button) => Number(button.dataset.thumb))
}

// Scrolls the panel so that the top of page `page`'s button lies `distance` px
// below the panel's visible part. The pages are all of page 1's size, and a
// button may not be built before it comes near.
function scrollToBelow(panel, page, distance) {
  const first = buttonOf(panel, 1).getBoundingClientRect()
  const top = first.top + (page - 1) * first.height - panel.getBoundingClientRect().top
  panel.scrollTop += top - panel.clientHeight - distance
}

// The buttons in the document are those within a panel's height and 200 px
// of its visible part, and those drawn; with buttons of `buttonHeight`, so
// many at most.
function expectOnlyNearbyButtons(panel, buttonHeight) {
  const view = panel.getBoundingClientRect()
  const reach = panel.clientHeight + 200
  const drawn = surfacePages(panel)
  const pages = thumbPages(panel).map((button) => Number(button.dataset.thumb))
  expect(pages).toEqual([...pages].sort((a, b) => a - b))
  expect(pages.length).toBeLessThanOrEqual(Math.ceil((panel.clientHeight + 2 * reach) / buttonHeight) + 2)
  for (const page of pages) {
    if (drawn.includes(page)) continue
    const box = buttonOf(panel, page).getBoundingClientRect()
    expect(box.bottom).toBeGreaterThanOrEqual(view.top - reach)
    expect(box.top).toBeLessThanOrEqual(view.top + panel.clientHeight + reach)
  }
}

describe('ThumbnailList', () => {
  it('draws the first five thumbnails at once, then only those near the visible part', async () => {
    const doc = await open(makePdf({ pages: 500 }))
    const { panel } = mountThumbnails(doc, { height: 150 })
    await nextTick()
    // A column as high as 500 buttons of 144.94 + 42 px, under the panel's title.
    const list = panel.querySelector('.thumbnail-list')
    expect(list.getBoundingClientRect().height).toBeCloseTo(500 * ((112 * 792) / 612 + 42), 1)
    expect(surfacePages(panel)).toEqual([1, 2, 3, 4, 5])
    const near = nearThumbnails(panel)
    expect(near.length).toBeLessThan(5)
    await vi.waitFor(() => expect(surfacePages(panel)).toEqual(near))
    await vi.waitFor(() => expectOnlyNearbyButtons(panel, buttonOf(panel, 1).getBoundingClientRect().height))
  })

  it("keeps surfaces of a 500-page document only within 200 px of the panel's visible part", async () => {
    const doc = await open(makePdf({ pages: 500 }))
    const { panel } = mountThumbnails(doc, { height: 600 })
    await vi.waitFor(() => expect(surfacePages(panel)).toEqual(nearThumbnails(panel)))
    // Page 250 starts 205 px below the visible part, page 249 inside the margin.
    scrollToBelow(panel, 250, 205)
    // The buttons there are built once the list has seen the scroll.
    await vi.waitFor(() => expect(buttonOf(panel, 250)).not.toBeNull())
    const near = nearThumbnails(panel)
    expect(near).toContain(249)
    expect(near).not.toContain(250)
    await vi.waitFor(() => expect(surfacePages(panel)).toEqual(near))
    expect(panel.querySelectorAll('canvas')).toHaveLength(near.length)
    expect(near.length).toBeLessThanOrEqual(8)
    expectOnlyNearbyButtons(panel, buttonOf(panel, 249).getBoundingClientRect().height)
    // Page 250 now starts 195 px below: inside.
    panel.scrollTop += 10
    await vi.waitFor(() => expect(surfacePages(panel)).toContain(250))
    expect(surfacePages(panel)).toEqual(nearThumbnails(panel))
  })

  it('builds only the buttons near the visible part of a 25,000-page list, at its end too', async () => {
    const doc = await open(makePdf({ pages: 25000 }))
    const { panel } = mountThumbnails(doc, { height: 600 })
    await vi.waitFor(() => expect(surfacePages(panel)).toEqual(nearThumbnails(panel)))
    const buttonHeight = buttonOf(panel, 1).getBoundingClientRect().height
    expectOnlyNearbyButtons(panel, buttonHeight)
    panel.scrollTop = panel.scrollHeight
    await vi.waitFor(() => expect(surfacePages(panel)).toContain(25000))
    await vi.waitFor(() => expect(surfacePages(panel)).toEqual(nearThumbnails(panel)))
    expectOnlyNearbyButtons(panel, buttonHeight)
  })

  it('frames each page at its proportions, marks the current page and goes to a page clicked', async () => {
    const doc = await open(makePdf({ pages: [{ size: [612, 792] }, { size: [842, 595] }, { size: [612, 792] }] }))
    const { panel, props, named } = mountThumbnails(doc, { current: 2, sizes: new Map([[2, [842, 595]]]) })
    const frameHeight = (page) => buttonOf(panel, page).querySelector('.thumbnail-frame').getBoundingClientRect().height
    expect(frameHeight(1)).toBeCloseTo(144.94, 1)
    expect(frameHeight(2)).toBeCloseTo(79.14, 1)
    props.sizes.set(1, [595, 842])
    await nextTick()
    expect(frameHeight(1)).toBeCloseTo(158.49, 1)
    expect(
      thumbPages(panel)
        .filter((button) => button.classList.contains('current'))
        .map((button) => button.dataset.thumb),
    ).toEqual(['2'])
    buttonOf(panel, 3).click()
    expect(named('goToPage')).toEqual([[3]])
    props.current = 3
    await nextTick()
    expect(panel.querySelector('.current').dataset.thumb).toBe('3')
    await vi.waitFor(() => expect(named('size')).toHaveLength(3))
    expect(named('size').sort()).toEqual([
      [1, 612, 792],
      [2, 842, 595],
      [3, 612, 792],
    ])
  })

  it('sets the current page apart in its frame outline and number', async () => {
    const doc = await open(makePdf({ pages: 2 }))
    const { panel } = mountThumbnails(doc, { current: 2 })
    const look = (page) => {
      const button = getComputedStyle(buttonOf(panel, page))
      const frame = getComputedStyle(buttonOf(panel, page).querySelector('.thumbnail-frame'))
      const number = getComputedStyle(buttonOf(panel, page).querySelector('.thumbnail-number'))
      return {
        padding: button.padding,
        gap: button.rowGap,
        frame: [frame.width, frame.outlineWidth, frame.outlineColor],
        number: [number.fontSize, number.color],
      }
    }
    expect(look(1)).toEqual({
      padding: '9px 12px 13px',
      gap: '8px',
      frame: ['112px', '1px', 'rgb(224, 230, 239)'],
      number: ['10px', 'rgb(146, 160, 179)'],
    })
    expect(look(2)).toEqual({
      padding: '9px 12px 13px',
      gap: '8px',
      frame: ['112px', '2px', 'rgb(57, 133, 247)'],
      number: ['10px', 'rgb(57, 133, 247)'],
    })
  })

  it("draws the pages in the view's rotation", async () => {
    const doc = await open(makePdf({ pages: 2 }))
    const { named } = mountThumbnails(doc, { rotation: 90 })
    await vi.waitFor(() =>
      expect(named('size').sort()).toEqual([
        [1, 792, 612],
        [2, 792, 612],
      ]),
    )
  })

  it('passes on the message of a thumbnail that fails to draw', async () => {
    const doc = await open(makePdf({ pages: 2 }))
    await closePdfDocument(doc)
    opened.pop()
    const { named } = mountThumbnails(doc)
    await vi.waitFor(() => expect(named('error').sort()).toEqual([['第 1 页渲染失败。'], ['第 2 页渲染失败。']]))
  })
})
