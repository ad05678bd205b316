import { afterEach, describe, expect, it, vi } from 'vitest'
import { closePdfDocument, openPdfDocument } from '../loading/documents.js'
import { contentRequests } from '../test-support/contentRequests.js'
import { makePdf } from '../test-support/makePdf.js'
import { mount } from '../test-support/mount.js'
import { readPageContent } from './contentReading.js'
import PdfPage from './PdfPage.vue'

const opened = []
const mounted = []
afterEach(async () => {
  await Promise.all(mounted.splice(0).map((surface) => surface.unmount()))
  await Promise.all(opened.splice(0).map(closePdfDocument))
})

async function open(pages) {
  const file = new File([makePdf({ pages })], 'test.pdf')
  const doc = await openPdfDocument(file, () => Promise.reject(new Error('no password')))
  opened.push(doc)
  return doc
}

// Draws `page` as the reader does and resolves with its canvas once drawn.
async function drawSurface(doc, page) {
  const surface = mount(PdfPage, { pdf: doc.pdf, page, scale: 1 })
  mounted.push(surface)
  await vi.waitFor(() => expect(surface.named('onTextReady')).toHaveLength(1))
  expect(surface.named('onError')).toEqual([])
  return surface.element.querySelector('canvas')
}

// The generated page's red box, at x 72-192 and y 72-132 in page space, drawn.
function showsBox(canvas) {
  const ratio = canvas.width / parseFloat(canvas.style.width)
  const at = (x, y) => [
    ...canvas
      .getContext('2d')
      .getImageData(x * ratio, y * ratio, 1, 1)
      .data.slice(0, 3),
  ]
  return [at(130, 792 - 100), at(130, 100)]
}

describe('reading a page before it is drawn', () => {
  it.each([
    ['the first page, at hand since the opening, still being read', 1, false],
    ['the first page, read', 1, true],
    ['a later page, still being read', 3, false],
    ['a later page, read', 3, true],
  ])('has the worker read %s once for the surface that draws it', async (_, page, waitForReading) => {
    const doc = await open(3)
    const requests = contentRequests(doc.pdf)
    const proxy = await doc.pdf.getPage(page)
    const render = vi.spyOn(proxy, 'render')
    readPageContent(doc, page)
    await vi.waitFor(() => expect(requests()).toEqual([page]))
    if (waitForReading) await render.mock.results[0].value.promise
    const canvas = await drawSurface(doc, page)
    expect(requests()).toEqual([page])
    expect(showsBox(canvas)).toEqual([
      [204, 26, 26],
      [255, 255, 255],
    ])
  })

  it('asks for the first page at once, before the page script is free again', async () => {
    const doc = await open(2)
    const requests = contentRequests(doc.pdf)
    readPageContent(doc, 1)
    expect(requests()).toEqual([1])
  })

  it('asks for nothing when given up before the page is at hand', async () => {
    const doc = await open(2)
    const requests = contentRequests(doc.pdf)
    readPageContent(doc, 2).cancel()
    await doc.pdf.getPage(2)
    await new Promise((done) => setTimeout(done, 0))
    expect(requests()).toEqual([])
  })

  it('gives back what it read once given up, so that a later draw reads the page again', async () => {
    const doc = await open(2)
    const requests = contentRequests(doc.pdf)
    const proxy = await doc.pdf.getPage(2)
    const render = vi.spyOn(proxy, 'render')
    const reading = readPageContent(doc, 2)
    await vi.waitFor(() => expect(render).toHaveBeenCalled())
    await render.mock.results[0].value.promise
    reading.cancel()
    expect(showsBox(await drawSurface(doc, 2))[0]).toEqual([204, 26, 26])
    expect(requests()).toEqual([2, 2])
  })

  it('leaves the page whole for its surface when given up while reading', async () => {
    const doc = await open(2)
    const requests = contentRequests(doc.pdf)
    const reading = readPageContent(doc, 2)
    await vi.waitFor(() => expect(requests()).toEqual([2]))
    reading.cancel()
    expect(showsBox(await drawSurface(doc, 2))[0]).toEqual([204, 26, 26])
  })

  // The test run fails on an unhandled rejection.
  it('leaves a page that cannot be fetched to fail in its surface', async () => {
    readPageContent({ pdf: { getPage: () => Promise.reject(new Error('Invalid page request.')) } }, 5)
    await new Promise((done) => setTimeout(done, 0))
  })
})
