import { afterEach, describe, expect, it } from 'vitest'
import { imageScale, renderPageImage } from './pageImage.js'
import { commonOptions, getDocument } from './pdfjs.js'
import { makePdf } from './test-support/makePdf.js'

describe('image scale', () => {
  it.each([
    ['A4', 595, 842, 2],
    ['US Letter', 612, 792, 2],
    ['a poster of 1000 × 5000 pt', 1000, 5000, Math.SQRT2],
    ['A0', 2384, 3370, 1.1157],
  ])('%s', (_, width, height, expected) => {
    expect(imageScale(width, height)).toBeCloseTo(expected, 4)
  })
})

describe('page image renderer', () => {
  let task
  async function open(pages) {
    task = getDocument({ ...commonOptions, data: makePdf({ pages }) })
    return task.promise
  }
  afterEach(() => task.destroy())

  const pixelSize = async (blob) => {
    const bitmap = await createImageBitmap(blob)
    return [bitmap.width, bitmap.height]
  }

  it('draws a PNG at twice the point size, a turned page turned, a huge page near ten million pixels', async () => {
    const pdf = await open([{ size: [595, 842] }, { size: [595, 842], rotate: 90 }, { size: [2384, 3370] }])
    const a4 = await renderPageImage(pdf, 1, 'display')
    expect(a4.blob.type).toBe('image/png')
    expect([a4.width, a4.height, ...(await pixelSize(a4.blob))]).toEqual([595, 842, 1190, 1684])
    const turned = await renderPageImage(pdf, 2, 'print')
    expect([turned.width, turned.height, ...(await pixelSize(turned.blob))]).toEqual([842, 595, 1684, 1190])
    const a0 = await renderPageImage(pdf, 3, 'print')
    expect([a0.width, a0.height, ...(await pixelSize(a0.blob))]).toEqual([2384, 3370, 2660, 3760])
  })

  it('fails with the reason of an abort, before the page loads or while it renders', async () => {
    const pdf = await open([{ size: [2384, 3370] }])
    const early = new AbortController()
    early.abort('stopped early')
    await expect(renderPageImage(pdf, 1, 'print', early.signal)).rejects.toBe('stopped early')
    // pdf.js hands out one page object per page, so the abort can follow
    // the start of the renderer's own drawing closely: in the next microtask,
    // long before a page of this size is drawn.
    const page = await pdf.getPage(1)
    const late = new AbortController()
    const render = page.render.bind(page)
    let drawing
    page.render = (options) => {
      drawing = render(options)
      queueMicrotask(() => late.abort('stopped while drawing'))
      return drawing
    }
    await expect(renderPageImage(pdf, 1, 'print', late.signal)).rejects.toBe('stopped while drawing')
    await expect(drawing.promise).rejects.toThrow(/cancelled/)
  })
})
