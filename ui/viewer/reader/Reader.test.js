import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { contentRequests } from '../test-support/contentRequests.js'
import { resizeViewport } from '../toolbar/test-support/viewportSize.js'
import {
  key,
  lastPosition,
  mountReader,
  mountReaderNow,
  openDocument as open,
  unmountReader,
  viewportOf,
} from './test-support/readerHarness.js'

// A window wide enough for the full toolbar: the layout list and the rotate
// button sit in the bar itself, not in the compact view menu.
const startSize = [window.innerWidth, window.innerHeight]
beforeAll(() => resizeViewport(1280, 800))
afterAll(() => resizeViewport(...startSize))

const surfacePages = (reader) =>
  [...reader.element.querySelectorAll('.pdf-page:has(.page-surface)')].map((box) => Number(box.dataset.page))
const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))

// Every page with a surface is the current page or lies within 220 px of the viewport.
function expectOnlyNearbySurfaces(reader) {
  const view = viewportOf(reader).getBoundingClientRect()
  const current = lastPosition(reader).page
  for (const page of surfacePages(reader)) {
    if (page === current) continue
    const box = reader.element.querySelector(`.pdf-page[data-page="${page}"]`).getBoundingClientRect()
    expect(box.bottom).toBeGreaterThanOrEqual(view.top - 220)
    expect(box.top).toBeLessThanOrEqual(view.bottom + 220)
  }
}

const boxPages = (reader) => [...reader.element.querySelectorAll('.pdf-page')].map((box) => Number(box.dataset.page))

// The page boxes in the document are those of the current page and of the
// rows within one viewport's height and 220 px of the viewport, above and
// below; with pages at least `pageHeight` high, so many at most.
function expectOnlyNearbyBoxes(reader, pageHeight) {
  const view = viewportOf(reader).getBoundingClientRect()
  const reach = view.height + 220
  const current = lastPosition(reader).page
  const pages = boxPages(reader)
  expect(pages).toEqual([...pages].sort((a, b) => a - b))
  expect(pages.length).toBeLessThanOrEqual(Math.ceil((view.height + 2 * reach) / (pageHeight + 20)) + 2)
  for (const page of pages) {
    if (page === current) continue
    const box = reader.element.querySelector(`.pdf-page[data-page="${page}"]`).getBoundingClientRect()
    expect(box.bottom).toBeGreaterThanOrEqual(view.top - reach)
    expect(box.top).toBeLessThanOrEqual(view.bottom + reach)
  }
}

describe('Reader', () => {
  it('keeps surfaces only for the pages near the view of a 500-page document', async () => {
    const doc = await open(500)
    const reader = await mountReader(doc, { fit: 'width' })
    const { scale } = lastPosition(reader)
    // The scroll range is the whole document's: 500 boxes, 499 gaps and the padding.
    expect(viewportOf(reader).scrollHeight).toBeCloseTo(500 * 792 * scale + 499 * 20 + 48, 0)
    expectOnlyNearbyBoxes(reader, 792 * scale)
    expect(surfacePages(reader)).toEqual([1])
    const viewport = viewportOf(reader)
    viewport.scrollTop = viewport.scrollHeight / 2
    await vi.waitFor(() => expect(lastPosition(reader).page).toBeGreaterThan(240))
    await vi.waitFor(() => expect(surfacePages(reader)).not.toContain(1))
    const pages = surfacePages(reader)
    expect(pages.length).toBeGreaterThan(0)
    expect(pages.length).toBeLessThanOrEqual(4)
    expectOnlyNearbySurfaces(reader)
    expectOnlyNearbyBoxes(reader, 792 * scale)
    expect(reader.named('onError')).toEqual([])
  })

  it('holds page boxes only near the view of a 25,000-page document, wherever it goes', async () => {
    const doc = await open(25000)
    const reader = await mountReader(doc, { fit: 'page' })
    const viewport = viewportOf(reader)
    const { scale } = lastPosition(reader)
    const pageHeight = 792 * scale
    expect(viewport.scrollHeight).toBeCloseTo(25000 * pageHeight + 24999 * 20 + 48, 0)
    expectOnlyNearbyBoxes(reader, pageHeight)

    // A jump to the last page draws it and keeps the boxes few.
    await reader.instance.goToPage(25000)
    await vi.waitFor(() => expect(surfacePages(reader)).toContain(25000))
    await vi.waitFor(() => expect(lastPosition(reader).page).toBe(25000))
    expect(viewport.scrollTop + viewport.clientHeight).toBeCloseTo(viewport.scrollHeight, 0)
    // The boxes follow the scroll place once the view has seen the scroll.
    await vi.waitFor(() => expectOnlyNearbyBoxes(reader, pageHeight))
    expect(boxPages(reader)).toContain(24999)

    // Scrolling by hand into the middle: the page followed is found among
    // boxes that were not built before the scroll.
    viewport.scrollTop = 12345 * (pageHeight + 20) + 24 + pageHeight / 2
    await vi.waitFor(() => expect(lastPosition(reader).page).toBe(12346))
    await vi.waitFor(() => expect(surfacePages(reader)).toContain(12346))
    await vi.waitFor(() => expectOnlyNearbyBoxes(reader, pageHeight))
    expectOnlyNearbySurfaces(reader)
    expect(reader.named('onError')).toEqual([])
  })

  it('captures the page it has moved to even before that page is laid out', async () => {
    const doc = await open(20)
    const reader = await mountReader(doc, { page: 2, mode: 'single', fit: '', scale: 1 })
    const moving = reader.instance.goToPage(6)
    // Single-page layout shows page 6's box only after the next render.
    expect(reader.instance.capture()).toMatchObject({ page: 6, mode: 'single', offset: 0 })
    await moving
    expect(reader.instance.capture()).toMatchObject({ page: 6, mode: 'single' })
  })

  it('has the worker read the page it goes to before the view is updated, once for its surface', async () => {
    const doc = await open(300)
    const reader = await mountReader(doc, { fit: 'page' })
    const getPage = vi.spyOn(doc.pdf, 'getPage')
    const requests = contentRequests(doc.pdf)
    const moving = reader.instance.goToPage(290)
    expect(getPage.mock.calls).toEqual([[290]])
    await moving
    await vi.waitFor(() => expect(surfacePages(reader)).toContain(290))
    await vi.waitFor(() =>
      expect(reader.element.querySelector('.pdf-page[data-page="290"] .textLayer span')).not.toBeNull(),
    )
    expect(requests().filter((page) => page === 290)).toEqual([290])
    // Going there again, as a layout change does, reads nothing again.
    await reader.instance.goToPage(290)
    await frame()
    expect(requests().filter((page) => page === 290)).toEqual([290])
    expect(reader.named('onError')).toEqual([])
  })

  it('asks the worker for each page number typed into the page field', async () => {
    const doc = await open(300)
    const reader = await mountReader(doc, { fit: 'page' })
    const getPage = vi.spyOn(doc.pdf, 'getPage')
    const field = reader.element.querySelector('.page-field')
    field.value = '29'
    field.dispatchEvent(new Event('input'))
    expect(getPage.mock.calls).toEqual([[29]])
    expect(lastPosition(reader).page).toBe(1)
  })

  it('keeps the paging done while the first page is still loading', async () => {
    const doc = await open(20)
    let release
    const firstPageLoaded = new Promise((resolve) => (release = resolve))
    const slow = { ...doc, pdf: { numPages: 20, getPage: (page) => firstPageLoaded.then(() => doc.pdf.getPage(page)) } }
    const reader = mountReaderNow(slow, { page: 2, offset: 0.4 })
    await reader.instance.goToPage(5)
    expect(reader.instance.capture()).toMatchObject({ page: 5, offset: 0 })
    release()
    await vi.waitFor(() => expect(reader.named('onPosition').length).toBeGreaterThan(0))
    expect(lastPosition(reader)).toMatchObject({ page: 5 })
    expect(lastPosition(reader).offset).toBeCloseTo(0, 2)
  })

  it('starts at the initial position and captures it again', async () => {
    const doc = await open(20)
    const reader = await mountReader(doc, { page: 7, offset: 0.5, fit: '', scale: 0.8, mode: 'continuous' })
    const position = reader.instance.capture()
    expect(position).toMatchObject({ page: 7, fit: '', scale: 0.8, rotation: 0, mode: 'continuous', theme: 'white' })
    expect(position.offset).toBeCloseTo(0.5, 2)
    expect(reader.named('onPosition').at(-1)[0]).toBe(doc.id)
    expect(reader.instance.documentId).toBe(doc.id)
  })

  it.each([
    ['abc', 1],
    ['0', 1],
    ['-3', 1],
    ['9999', 20],
    ['4.8', 4],
  ])('corrects the page field value %s to page %s', async (typed, page) => {
    const doc = await open(20)
    const reader = await mountReader(doc)
    const field = reader.element.querySelector('.page-field')
    field.value = typed
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
    await vi.waitFor(() => expect(lastPosition(reader).page).toBe(page))
    expect(field.value).toBe(String(page))
    const box = reader.element.querySelector(`.pdf-page[data-page="${page}"]`).getBoundingClientRect()
    if (page < 19) expect(box.top).toBeCloseTo(viewportOf(reader).getBoundingClientRect().top, 0)
  })

  it('fits the page, zooms in whole steps and ends fitting with a zoom', async () => {
    const doc = await open(3)
    const reader = await mountReader(doc)
    const viewport = viewportOf(reader)
    const fitted = Math.min((viewport.clientWidth - 64) / 612, (viewport.clientHeight - 48) / 792)
    expect(reader.instance.capture().scale).toBeCloseTo(fitted, 6)
    expect(reader.element.querySelector('.zoom-value').textContent.trim()).toBe(`${Math.round(fitted * 100)}%`)
    key({ key: '=', code: 'Equal', ctrlKey: true })
    await nextTick()
    expect(reader.instance.capture()).toMatchObject({ fit: '', scale: Math.round((fitted + 0.1) * 100) / 100 })
  })

  it('leaves scale and scroll alone on Ctrl+wheel at 300 % but ends fitting', async () => {
    const doc = await open(3)
    const reader = await mountReader(doc, { fit: 'page', scale: 3 })
    const viewport = viewportOf(reader)
    // Fitting gives a smaller scale; zoom to the top by keyboard first.
    for (let step = 0; step < 30; step += 1) key({ key: '=', code: 'Equal', ctrlKey: true })
    await nextTick()
    expect(reader.instance.capture().scale).toBe(3)
    viewport.scrollTop = 300
    await frame()
    const page = viewport.querySelector('.pdf-page')
    const wheel = new WheelEvent('wheel', {
      deltaY: -100,
      ctrlKey: true,
      bubbles: true,
      cancelable: true,
      clientX: 300,
      clientY: 300,
    })
    page.dispatchEvent(wheel)
    await nextTick()
    expect(wheel.defaultPrevented).toBe(true)
    expect(reader.instance.capture()).toMatchObject({ scale: 3, fit: '' })
    expect(viewport.scrollTop).toBe(300)
  })

  it('keeps the point under the pointer when Ctrl+wheel zooms', async () => {
    const doc = await open(3)
    // Wider than the viewport, so that there is room to scroll both ways.
    const reader = await mountReader(doc, { fit: '', scale: 1.5 })
    const viewport = viewportOf(reader)
    viewport.scrollLeft = 100
    viewport.scrollTop = 400
    await frame()
    const box = viewport.querySelector('.pdf-page[data-page="1"]')
    const before = box.getBoundingClientRect()
    const [x, y] = [before.left + 500, before.top + 700]
    box.dispatchEvent(
      new WheelEvent('wheel', { deltaY: -100, ctrlKey: true, bubbles: true, cancelable: true, clientX: x, clientY: y }),
    )
    await vi.waitFor(() => expect(reader.instance.capture().scale).toBe(1.6))
    await nextTick()
    const after = box.getBoundingClientRect()
    expect(after.left + 500 * (1.6 / 1.5)).toBeCloseTo(x, 0)
    expect(after.top + 700 * (1.6 / 1.5)).toBeCloseTo(y, 0)
  })

  it('shows only the current page in single layout and replaces it when paging', async () => {
    const doc = await open(5)
    const reader = await mountReader(doc, { page: 2, mode: 'single', fit: 'page' })
    const boxes = () => [...reader.element.querySelectorAll('.pdf-page')].map((box) => Number(box.dataset.page))
    expect(boxes()).toEqual([2])
    key({ key: 'PageDown' })
    await vi.waitFor(() => expect(boxes()).toEqual([3]))
    expect(lastPosition(reader)).toMatchObject({ page: 3, mode: 'single' })
    reader.element.querySelector('select').value = 'double'
    reader.element.querySelector('select').dispatchEvent(new Event('change'))
    await vi.waitFor(() => expect(boxes()).toEqual([1, 2, 3, 4, 5]))
    const [first, second] = [...reader.element.querySelectorAll('.pdf-page')].map((box) => box.getBoundingClientRect())
    expect(first.top).toBe(second.top)
    expect(second.left - first.right).toBe(20)
  })

  it('rotates, exchanging the default size, and fits again', async () => {
    const doc = await open(3)
    const reader = await mountReader(doc, { fit: 'width' })
    const viewport = viewportOf(reader)
    reader.element.querySelector('[aria-label="顺时针旋转"]').click()
    await vi.waitFor(() => expect(reader.instance.capture().rotation).toBe(90))
    await vi.waitFor(() => expect(reader.instance.capture().scale).toBeCloseTo((viewport.clientWidth - 64) / 792, 6))
    const box = viewport.querySelector('.pdf-page[data-page="3"]').getBoundingClientRect()
    expect(box.width).toBeGreaterThan(box.height)
  })

  it('goes back with Alt+Left, also in a Reader made again for the same document', async () => {
    const doc = await open(20)
    const first = await mountReader(doc, { page: 4, fit: '', scale: 0.5 })
    first.instance.pushBack()
    await first.instance.goToPage(15)
    await vi.waitFor(() => expect(lastPosition(first).page).toBe(15))
    await unmountReader(first)
    const second = await mountReader(doc, { page: 15, fit: '', scale: 0.5 })
    key({ key: 'ArrowLeft', altKey: true })
    await vi.waitFor(() => expect(lastPosition(second).page).toBe(4))
  })

  it('reports pages that cannot be read while mounting', async () => {
    const doc = await open(3)
    const broken = { ...doc, pdf: { numPages: 3, getPage: () => Promise.reject(new Error('Transport destroyed')) } }
    const reader = mountReaderNow(broken)
    await vi.waitFor(() => expect(reader.named('onError')).toContainEqual(['无法读取部分页面或目录，请检查文档。']))
    expect(reader.named('onPosition')).toEqual([])
    expect(reader.instance.capture()).toMatchObject({ page: 1, fit: 'page' })
  })
})
