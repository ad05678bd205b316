import { afterEach, describe, expect, it, vi } from 'vitest'
import { recordDraws } from '../test-support/drawRecorder.js'
import { AHEAD_STILL_MS } from './useDrawAhead.js'
import { mountReader, openDocument as open, viewportOf } from './test-support/readerHarness.js'

let recorder = null
afterEach(() => recorder?.stop())

const surfacePages = (reader) =>
  [...reader.element.querySelectorAll('.pdf-page:has(.page-surface)')].map((box) => Number(box.dataset.page))
const drawsOf = (page) => recorder.of(page)
const boxCanvas = (reader, page) => reader.element.querySelector(`.pdf-page[data-page="${page}"] canvas`)

// The colour at CSS point (x, y) of a page's canvas: the generated pages have
// a red box at x 72-192, y 72-132 in page space (from the bottom).
function pixel(canvas, x, y) {
  const ratio = canvas.width / parseFloat(canvas.style.width)
  const [r, g, b] = canvas.getContext('2d').getImageData(Math.round(x * ratio), Math.round(y * ratio), 1, 1).data
  return [r, g, b]
}

describe('Reader drawing ahead', () => {
  it('draws the page after the view once the first page is drawn, and a jump there shows it without drawing it again', async () => {
    const doc = await open(3)
    recorder = await recordDraws(doc.pdf)
    const reader = await mountReader(doc)
    await vi.waitFor(() => expect(drawsOf(3).map((draw) => draw.end)).toEqual(['done']))
    // Pages 1 and 2 are in reach of the view; page 3 is not, and has no surface.
    expect(boxCanvas(reader, 3)).toBeNull()
    const [first] = recorder.draws
    expect(first.page).toBe(1)
    expect(recorder.draws.indexOf(drawsOf(3)[0])).toBeGreaterThan(0)
    expect(first.end).toBe('done')

    await reader.instance.goToPage(3)
    const red = (canvas) => {
      const height = parseFloat(canvas.style.height)
      const scale = height / 792
      return [pixel(canvas, 130 * scale, height - 100 * scale), pixel(canvas, 300 * scale, height - 300 * scale)]
    }
    await vi.waitFor(() =>
      expect(red(boxCanvas(reader, 3))).toEqual([
        [204, 26, 26],
        [255, 255, 255],
      ]),
    )
    await vi.waitFor(() => expect(boxCanvas(reader, 3).parentElement.querySelector('.textLayer span')).not.toBeNull())
    expect(drawsOf(3)).toHaveLength(1)
    // The drawing made ahead has been copied and given back.
    expect(drawsOf(3)[0].canvas.width).toBe(0)
  })

  it('drops the drawing of a page that is no longer next to the view and draws those next to the new place', async () => {
    const doc = await open(50)
    recorder = await recordDraws(doc.pdf)
    const reader = await mountReader(doc)
    await vi.waitFor(() => expect(drawsOf(3).map((draw) => draw.end)).toEqual(['done']))
    const aheadOfStart = drawsOf(3)[0].canvas
    expect(aheadOfStart.width).toBeGreaterThan(0)

    await reader.instance.goToPage(40)
    await vi.waitFor(() => expect(surfacePages(reader)).toContain(41))
    const carried = surfacePages(reader)
    const [before, after] = [Math.min(...carried) - 1, Math.max(...carried) + 1]
    await vi.waitFor(() =>
      expect([...drawsOf(before), ...drawsOf(after)].map((draw) => draw.end)).toEqual(['done', 'done']),
    )
    expect(aheadOfStart.width).toBe(0)
    // Only the pages near the view were drawn: the start's, and those around page 40.
    const drawn = [...new Set(recorder.draws.map((draw) => draw.page))].sort((a, b) => a - b)
    expect(drawn).toEqual([1, 2, 3, ...Array.from({ length: after - before + 1 }, (_, index) => before + index)])
    expect(carried).toContain(40)
    expect(viewportOf(reader).scrollTop).toBeGreaterThan(0)
  })

  it('draws ahead of a new place only once the view has been still there for a while', async () => {
    const doc = await open(50)
    recorder = await recordDraws(doc.pdf)
    const reader = await mountReader(doc)
    await vi.waitFor(() => expect(drawsOf(3).map((draw) => draw.end)).toEqual(['done']))
    const pageHeight = parseFloat(boxCanvas(reader, 1).style.height) + 20
    viewportOf(reader).scrollTop = 20 * pageHeight
    const scrolledAt = performance.now()
    await vi.waitFor(() => expect(surfacePages(reader)).toContain(21))
    const carried = surfacePages(reader)
    const ahead = [Math.max(...carried) + 1, Math.min(...carried) - 1]
    await vi.waitFor(() => expect(ahead.map((page) => drawsOf(page).length)).toEqual([1, 1]))
    for (const page of ahead) expect(drawsOf(page)[0].at - scrolledAt).toBeGreaterThanOrEqual(AHEAD_STILL_MS)
  })
})
