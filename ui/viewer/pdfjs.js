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

// A worker takes a tenth of a second to load and start. When a document is
// about to come (inside the host, one almost always comes at start: the
// command line, the tabs of last time), its worker can start at once, while
// the shell starts and asks for the files; other documents start their own.
let earlyWorker = null

// Starts it, unless one waits already; returns it.
export function startEarlyWorker() {
  earlyWorker ??= new PDFWorker()
  return earlyWorker
}

// The worker started early, once, for the document that takes it (which
// then ends it); null when there is none.
export function takeEarlyWorker() {
  const worker = earlyWorker
  earlyWorker = null
  return worker
}

// Resources that pdf.js loads on demand, served with the page's own files.
export const commonOptions = Object.freeze({
  cMapUrl: '/pdfjs/cmaps/',
  cMapPacked: true,
  standardFontDataUrl: '/pdfjs/standard_fonts/',
  wasmUrl: '/pdfjs/wasm/',
})
