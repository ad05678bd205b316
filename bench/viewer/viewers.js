// The two viewers that the viewer benchmarks compare, mounted into the bench
// page's stage: our Reader, and pdf.js's own PDFViewer with default options.
import { createApp, h } from 'vue'
import Reader from '../../ui/viewer/reader/Reader.vue'
import { MAX_READ_BYTES } from '../../ui/viewer/loading/rangeTransport.js'
import './stage.css'

export const stage = document.getElementById('stage')

export const frames = (count) =>
  new Promise((resolve) => {
    const step = (left) => (left ? requestAnimationFrame(() => step(left - 1)) : resolve())
    step(count)
  })
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

// Stands in for the desktop host: `read_pdf_chunk` becomes an HTTP range
// request to the same server that gives the other viewer its file.
export function httpHost(file, size, counter) {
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

// `doc`: a loaded document record.
export function mountReader(doc) {
  createApp({ render: () => h(Reader, { doc }) }).mount(stage)
  return { viewport: () => stage.querySelector('.pages-viewport') }
}

export { mountPdfViewer } from './pdfViewer.js'
