import { afterEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { closePdfDocument, openPdfDocument } from '../loading/documents.js'
import { RenderingCancelledException } from '../pdfjs.js'
import { SCROLL_SETTLE_MS } from './renderTurns.js'
import { corpusFile } from '../test-support/hostDouble.js'
import { makePdf } from '../test-support/makePdf.js'
import { mount } from '../test-support/mount.js'
import PdfPage from './PdfPage.vue'

const opened = []
const mounted = []
afterEach(async () => {
  await Promise.all(mounted.splice(0).map((surface) => surface.unmount()))
  await Promise.all(opened.splice(0).map(closePdfDocument))
})

async function open(bytes) {
  const doc = await openPdfDocument(new File([bytes], 'test.pdf'), () => Promise.reject(new Error('no password')))
  opened.push(doc)
  return doc
}

function mountPage(props) {
  const surface = mount(PdfPage, props)
  mounted.push(surface)
  return surface
}

const canvasOf = (surface) => surface.element.querySelector('canvas')
const textLayerOf = (surface) => surface.element.querySelector('.textLayer')

// The colour at CSS point (x, y) of the canvas.
function pixel(canvas, x, y) {
  const ratio = canvas.width / parseFloat(canvas.style.width)
  const [r, g, b] = canvas.getContext('2d').getImageData(Math.round(x * ratio), Math.round(y * ratio), 1, 1).data
  return [r, g, b]
}

describe('PdfPage', () => {
  it('draws a page whose own rotation is 90 at 0 degrees when the view adds 270', async () => {
    // The generated page has a red box at x 72-192, y 72-132 in page space.
    const doc = await open(makePdf({ pages: [{ size: [612, 792], rotate: 90 }] }))
    const surface = mountPage({ pdf: doc.pdf, page: 1, scale: 1, rotation: 270 })
    await vi.waitFor(() => expect(surface.named('onTextReady')).toHaveLength(1))
    expect(surface.named('onSize')).toEqual([[1, 612, 792]])
    const canvas = canvasOf(surface)
    expect([canvas.style.width, canvas.style.height]).toEqual(['612px', '792px'])
    expect(pixel(canvas, 130, 792 - 100)).toEqual([204, 26, 26])
    expect(pixel(canvas, 130, 100)).toEqual([255, 255, 255])
  })

  it('reports the natural size of a corpus page turned by its own rotation', async () => {
    const doc = await open(await corpusFile('rotated-90-270-slides.pdf'))
    const page = await doc.pdf.getPage(1)
    const surface = mountPage({ pdf: doc.pdf, page: 1, scale: 1, rotation: (360 - page.rotate) % 360 })
    await vi.waitFor(() => expect(surface.named('onTextReady')).toHaveLength(1))
    const upright = page.getViewport({ scale: 1, rotation: 0 })
    expect(page.rotate).not.toBe(0)
    expect(surface.named('onSize')).toEqual([[1, upright.width, upright.height]])
  })

  it('draws a thumbnail 112 px wide without text layer or textReady', async () => {
    const doc = await open(makePdf({ pages: 1 }))
    const surface = mountPage({ pdf: doc.pdf, page: 1, scale: 2.5, thumbnail: true })
    const canvas = canvasOf(surface)
    await vi.waitFor(() => expect(pixel(canvas, 24, 126)).toEqual([204, 26, 26]))
    expect(canvas.style.width).toBe('112px')
    expect(parseFloat(canvas.style.height)).toBeCloseTo(144.94, 2)
    expect(textLayerOf(surface)).toBeNull()
    expect(surface.named('onTextReady')).toEqual([])
  })

  it.each([
    ['with text', 'Hello', true],
    ['without text', null, false],
  ])('reports a page %s', async (_, text, hasText) => {
    const doc = await open(makePdf({ pages: 1, text }))
    const surface = mountPage({ pdf: doc.pdf, page: 1 })
    await vi.waitFor(() => expect(surface.named('onTextReady')).toEqual([[hasText]]))
  })

  it('cancels the first of two quick zooms without an error and publishes only the second', async () => {
    const doc = await open(await corpusFile('latin-paper-tracemonkey.pdf'))
    const renders = []
    let surface
    // Records each render task that pdf.js starts for the page; the second
    // zoom comes while the first zoom's render is under way.
    const pdf = {
      getPage: async (number) => {
        const page = await doc.pdf.getPage(number)
        return Object.assign(Object.create(page), {
          render: (parameters) => {
            const task = page.render(parameters)
            renders.push(
              task.promise.then(
                () => 'done',
                (error) => error,
              ),
            )
            if (renders.length === 2) surface.props.scale = 2
            return task
          },
          getViewport: (options) => page.getViewport(options),
          streamTextContent: () => page.streamTextContent(),
          cleanup: () => page.cleanup(),
        })
      },
    }
    surface = mountPage({ pdf, page: 1, scale: 1 })
    await vi.waitFor(() => expect(surface.named('onTextReady')).toHaveLength(1))
    surface.props.scale = 1.5
    await vi.waitFor(() => expect(surface.named('onTextReady')).toHaveLength(2))
    expect(await renders[1]).toBeInstanceOf(RenderingCancelledException)
    expect(await renders[2]).toBe('done')
    expect(surface.named('onError')).toEqual([])
    expect(textLayerOf(surface).style.getPropertyValue('--scale-factor')).toBe('2')
    expect(canvasOf(surface).style.width).toBe(`${612 * 2}px`)
  })

  it('reports a failed render with the page number', async () => {
    const pdf = { getPage: () => Promise.reject(new Error('Transport destroyed')) }
    const surface = mountPage({ pdf, page: 7 })
    await vi.waitFor(() => expect(surface.named('onError')).toEqual([['第 7 页渲染失败。']]))
  })

  it('paints a match across two text items and repaints when the active match changes', async () => {
    const doc = await open(await corpusFile('latin-paper-tracemonkey.pdf'))
    const surface = mountPage({ pdf: doc.pdf, page: 1 })
    await vi.waitFor(() => expect(surface.named('onTextReady')).toHaveLength(1))
    const runs = [...textLayerOf(surface).querySelectorAll('span[role="presentation"]')]
    const original = [runs[0].textContent, runs[1].textContent]
    surface.props.matches = [
      [
        { item: 0, start: 1, end: original[0].length },
        { item: 1, start: 0, end: 2 },
      ],
    ]
    surface.props.active = 0
    await nextTick()
    await nextTick()
    const marks = [...textLayerOf(surface).querySelectorAll('mark')]
    expect(marks.map((mark) => [mark.textContent, mark.className])).toEqual([
      [original[0].slice(1), 'active-match'],
      [original[1].slice(0, 2), 'active-match'],
    ])
    expect(runs[0].textContent).toBe(original[0])
    surface.props.active = -1
    await nextTick()
    await nextTick()
    expect([...textLayerOf(surface).querySelectorAll('mark.active-match')]).toHaveLength(0)
    surface.props.matches = []
    await nextTick()
    await nextTick()
    expect(textLayerOf(surface).querySelectorAll('mark')).toHaveLength(0)
    expect([runs[0].textContent, runs[1].textContent]).toEqual(original)
  })

  it('keeps a highlight over the same words after zooming to 250 % and rotating by 90 degrees', async () => {
    const doc = await open(makePdf({ pages: 1, text: 'Highlight these words' }))
    const surface = mountPage({ pdf: doc.pdf, page: 1, scale: 1, rotation: 0 })
    await vi.waitFor(() => expect(surface.named('onTextReady')).toHaveLength(1))
    const run = () => textLayerOf(surface).querySelector('span[role="presentation"]')
    const range = document.createRange()
    range.selectNodeContents(run())
    const part = surface.instance.selectedPart(range)
    expect(part.page).toBe(1)
    expect(part.rects).toHaveLength(1)
    surface.props.marks = [{ id: 'm1', kind: 'highlight', parts: [part] }]
    surface.props.scale = 2.5
    surface.props.rotation = 90
    await vi.waitFor(() => expect(surface.named('onTextReady')).toHaveLength(2))
    await nextTick()
    const box = surface.element.querySelector('.personal-overlay i[data-mark-id="m1"]').getBoundingClientRect()
    // The words as a selection sees them in the new view.
    const again = document.createRange()
    again.selectNodeContents(run().firstChild)
    const words = again.getBoundingClientRect()
    for (const side of ['left', 'top', 'right', 'bottom']) expect(Math.abs(box[side] - words[side])).toBeLessThan(3)
    expect(box.height).toBeGreaterThan(box.width)
  })

  it('draws the sound rectangles of stored marks and leaves out parts and rectangles of any other shape', async () => {
    const doc = await open(makePdf({ pages: 1 }))
    // At scale 1 a 612 × 792 pt page maps [x1, y1, x2, y2] to left x1, top 792 − y2.
    const sound = [72, 690, 150, 720]
    const malformed = [
      null,
      'part',
      { page: 1 },
      { page: 1, rects: 'rects' },
      { page: 1, rects: [null, 'rect', {}, [1, 2, 3], [1, 2, 3, 4, 5], [1, 2, '3', 4], [1, 2, null, 4]] },
      { page: '1', rects: [sound] },
    ]
    const marks = [
      { id: 'bad', kind: 'highlight', parts: malformed },
      { id: 'no-parts', kind: 'highlight', parts: null },
      { id: 'good', kind: 'note', parts: [{ page: 1, rects: [sound] }] },
    ]
    const surface = mountPage({ pdf: doc.pdf, page: 1, scale: 1, marks })
    await vi.waitFor(() => expect(surface.named('onTextReady')).toHaveLength(1))
    const drawn = [...surface.element.querySelectorAll('.personal-overlay i')]
    expect(drawn.map((box) => [box.dataset.markId, box.className])).toEqual([['good', 'note']])
    const { left, top, width, height } = drawn[0].style
    expect([left, top, width, height]).toEqual(['72px', '72px', '78px', '30px'])
    expect(surface.named('onError')).toEqual([])
  })

  it('gives nothing for a selection that does not touch the page', async () => {
    const doc = await open(makePdf({ pages: 1 }))
    const surface = mountPage({ pdf: doc.pdf, page: 1 })
    await vi.waitFor(() => expect(surface.named('onTextReady')).toHaveLength(1))
    const outside = document.createElement('p')
    outside.textContent = 'elsewhere'
    document.body.append(outside)
    const range = document.createRange()
    range.selectNodeContents(outside)
    expect(surface.instance.selectedPart(range)).toBeUndefined()
    outside.remove()
  })

  it('never starts a page that ends while others hold the turns, and frees the turns of pages that end', async () => {
    const doc = await open(makePdf({ pages: 4 }))
    const asked = []
    // Pages 1 and 2 wait on pdf.js for ever, so they keep their turns while they live.
    const pdf = {
      getPage: (number) => {
        asked.push(number)
        return number <= 2 ? new Promise(() => {}) : doc.pdf.getPage(number)
      },
    }
    const stuck = [mountPage({ pdf, page: 1 }), mountPage({ pdf, page: 2 })]
    await vi.waitFor(() => expect(asked).toEqual([1, 2]))
    const passing = mountPage({ pdf, page: 3 })
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))
    await passing.unmount()
    await Promise.all(stuck.map((surface) => surface.unmount()))
    const next = mountPage({ pdf, page: 4 })
    await vi.waitFor(() => expect(next.named('onTextReady')).toHaveLength(1))
    expect(asked).toEqual([1, 2, 4])
  })

  it('waits before drawing while the view scrolls, and draws nothing if it ends first', async () => {
    const doc = await open(makePdf({ pages: 2 }))
    const asked = []
    const pdf = { getPage: (number) => asked.push(number) && doc.pdf.getPage(number) }
    const twoFrames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    try {
      const passing = mountPage({ pdf, page: 1, scrolling: () => true })
      await twoFrames()
      expect(asked).toEqual([])
      await passing.unmount()
      vi.runAllTimers()
      const staying = mountPage({ pdf, page: 2, scrolling: () => true })
      await twoFrames()
      expect(asked).toEqual([])
      vi.advanceTimersByTime(SCROLL_SETTLE_MS)
      await vi.waitUntil(() => asked.length > 0)
      expect(asked).toEqual([2])
      vi.useRealTimers()
      await vi.waitFor(() => expect(staying.named('onTextReady')).toHaveLength(1))
    } finally {
      vi.useRealTimers()
    }
  })

  it('gives its canvas memory back when unmounted', async () => {
    const doc = await open(makePdf({ pages: 1 }))
    const surface = mountPage({ pdf: doc.pdf, page: 1, scale: 2 })
    await vi.waitFor(() => expect(surface.named('onTextReady')).toHaveLength(1))
    const canvas = canvasOf(surface)
    expect(canvas.width).toBeGreaterThan(0)
    await surface.unmount()
    mounted.length = 0
    expect([canvas.width, canvas.height]).toEqual([0, 0])
    expect(surface.events.filter(([name]) => name !== 'onSize' && name !== 'onTextReady')).toEqual([])
  })
})
