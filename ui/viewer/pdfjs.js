// The one door to pdf.js: the rest of the page imports pdf.js's classes from
// here, so the worker is configured before any document can be opened.
import { GlobalWorkerOptions } from 'pdfjs-dist'
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url'

export {
  getDocument,
  PasswordResponses,
  PermissionFlag,
  PDFDataRangeTransport,
  RenderingCancelledException,
  TextLayer,
} from 'pdfjs-dist'

GlobalWorkerOptions.workerSrc = workerUrl

// Resources that pdf.js loads on demand, served with the page's own files.
export const commonOptions = Object.freeze({
  cMapUrl: '/pdfjs/cmaps/',
  cMapPacked: true,
  standardFontDataUrl: '/pdfjs/standard_fonts/',
  wasmUrl: '/pdfjs/wasm/',
})
