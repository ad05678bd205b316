// The one door to pdf.js: the rest of the page imports pdf.js's classes from
// here, so the worker is configured before any document can be opened.
import { GlobalWorkerOptions, PDFWorker } from 'pdfjs-dist'
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url'

export {
  AnnotationLayer,
  AnnotationType,
  getDocument,
  PasswordResponses,
  PermissionFlag,
  PDFDataRangeTransport,
  RenderingCancelledException,
  TextLayer,
} from 'pdfjs-dist'

GlobalWorkerOptions.workerSrc = workerUrl

// A worker takes over a tenth of a second to load and start, longer than the
// page's own script. Inside the host a document nearly always opens at start
// (the command line, the tabs of last time), so the page's head starts a
// worker thread before the page's modules are even parsed (the start-worker
// script, see vite.config.js); the first document takes it over, and other
// documents start their own (`takeWorker`).
let startedThread = globalThis.__vexaWorkerThread ?? null
let earlyWorker = null

// Makes the worker for the next document to open, on the thread started
// early when it has not been taken yet, unless one waits already; returns it.
export function startEarlyWorker() {
  if (!earlyWorker) {
    earlyWorker = new PDFWorker({ port: startedThread ?? new Worker(workerUrl, { type: 'module' }) })
    startedThread = null
  }
  return earlyWorker
}

// The worker of a document that opens: the one started early, once, for the
// first document to take it, else a new one. The document ends it.
export function takeWorker() {
  const worker = earlyWorker ?? new PDFWorker()
  earlyWorker = null
  return worker
}

// pdf.js ends neither a worker that it was handed nor that worker's thread.
// A worker ended before it was ready (an opening that failed at its first
// read) rejects its promise, which nobody waits for then.
export function endWorker(worker) {
  const thread = worker.port
  worker.promise.catch(() => {})
  worker.destroy()
  thread?.terminate()
}

// Resources that pdf.js loads on demand, served with the page's own files.
export const commonOptions = Object.freeze({
  cMapUrl: '/pdfjs/cmaps/',
  cMapPacked: true,
  standardFontDataUrl: '/pdfjs/standard_fonts/',
  wasmUrl: '/pdfjs/wasm/',
})
