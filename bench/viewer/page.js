// One benchmark run in the browser, chosen by the query: `viewer` ("ours" or
// "pdfjs"), `file` (URL of the PDF), `size` (its bytes) and `scroll` ("1" to
// scroll end to end after the first page). The result goes to `window.bench`.
import * as pdfjsLib from 'pdfjs-dist'
import { openPdfDocument } from '../../ui/viewer/loading/documents.js'
import { frames, httpHost, mountPdfViewer, mountReader, sleep } from './viewers.js'

const query = new URLSearchParams(location.search)
const file = query.get('file')
const size = Number(query.get('size'))

async function openOurs(counter) {
  const doc = await openPdfDocument(file, () => Promise.reject(new Error('no password')), { host: httpHost(file, size, counter) })
  return mountReader(doc).viewport
}

async function openPdfjs(counter) {
  const task = pdfjsLib.getDocument({ url: file })
  task.onProgress = ({ loaded }) => { counter.bytes = loaded }
  const { container } = await mountPdfViewer(await task.promise)
  return () => container
}

// The generated pages carry a red box near their bottom left corner.
function firstPageDrawn() {
  const canvas = document.querySelector('.pdf-page[data-page="1"] canvas, .page[data-page-number="1"] canvas')
  if (!canvas || canvas.width === 0) return false
  const x = Math.floor((130 / 612) * canvas.width)
  const y = Math.floor(((792 - 100) / 792) * canvas.height)
  const [r, g, b] = canvas.getContext('2d', { willReadFrequently: true }).getImageData(x, y, 1, 1).data
  return r > 150 && g < 80 && b < 80
}

async function scrollEndToEnd(element) {
  while (element.scrollTop + element.clientHeight < element.scrollHeight - 1) {
    element.scrollTop += element.clientHeight * 2
    await frames(2)
    await sleep(30)
  }
  await sleep(500)
}

async function run() {
  const counter = { bytes: 0 }
  const started = performance.now()
  const scroller = query.get('viewer') === 'pdfjs' ? await openPdfjs(counter) : await openOurs(counter)
  while (!firstPageDrawn()) await frames(1)
  const result = { firstPageMs: performance.now() - started, bytesBeforeFirstPage: counter.bytes }
  if (query.get('scroll') === '1') {
    await sleep(300)
    globalThis.gc()
    await scrollEndToEnd(scroller())
  }
  window.bench = { ...result, done: true }
}

run().catch((error) => {
  window.bench = { done: true, error: String(error?.stack ?? error) }
})
