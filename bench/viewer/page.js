// One benchmark run in the browser, chosen by the query: `viewer` ("ours" or
// "pdfjs"), `file` (URL of the PDF), `size` (its bytes) and `scroll` ("1" to
// scroll end to end after the first page). The result goes to `window.bench`.
import { createApp, h } from 'vue'
import * as pdfjsLib from 'pdfjs-dist'
import { openPdfDocument } from '../../ui/viewer/loading/documents.js'
import Reader from '../../ui/viewer/reader/Reader.vue'
import { MAX_READ_BYTES } from '../../ui/viewer/loading/rangeTransport.js'

const query = new URLSearchParams(location.search)
const file = query.get('file')
const size = Number(query.get('size'))
const stage = document.getElementById('stage')
const frames = (count) => new Promise((resolve) => {
  const step = (left) => (left ? requestAnimationFrame(() => step(left - 1)) : resolve())
  step(count)
})
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

// Stands in for the desktop host: `read_pdf_chunk` becomes an HTTP range
// request to the same server that gives the other viewer its file.
function httpHost(counter) {
  return async (command, args) => {
    if (command === 'register_pdf') return { id: crypto.randomUUID(), name: 'bench.pdf', size, path: args.path }
    if (command === 'close_pdf') return null
    const end = Math.min(size, args.offset + Math.min(args.length, MAX_READ_BYTES))
    if (end <= args.offset) return new Uint8Array(0)
    const response = await fetch(file, { headers: { Range: `bytes=${args.offset}-${end - 1}` } })
    const bytes = new Uint8Array(await response.arrayBuffer())
    counter.bytes += bytes.length
    return bytes
  }
}

async function openOurs(counter) {
  const doc = await openPdfDocument(file, () => Promise.reject(new Error('no password')), { host: httpHost(counter) })
  createApp({ render: () => h(Reader, { doc }) }).mount(stage)
  return () => stage.querySelector('.pages-viewport')
}

async function openPdfjs(counter) {
  globalThis.pdfjsLib = pdfjsLib
  await import('pdfjs-dist/web/pdf_viewer.css')
  const { EventBus, PDFLinkService, PDFViewer } = await import('pdfjs-dist/web/pdf_viewer.mjs')
  stage.innerHTML = '<div id="viewerContainer"><div class="pdfViewer"></div></div>'
  const container = document.getElementById('viewerContainer')
  const eventBus = new EventBus()
  const linkService = new PDFLinkService({ eventBus })
  const viewer = new PDFViewer({ container, eventBus, linkService })
  linkService.setViewer(viewer)
  // Drawn at the same size as our reader, which fits the page by default.
  eventBus.on('pagesinit', () => { viewer.currentScaleValue = 'page-fit' })
  const task = pdfjsLib.getDocument({ url: file })
  task.onProgress = ({ loaded }) => { counter.bytes = loaded }
  const pdf = await task.promise
  viewer.setDocument(pdf)
  linkService.setDocument(pdf)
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
