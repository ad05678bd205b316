// What the shell uses of the viewer.
export { closePdfDocument, describeOpenError, openPdfDocument } from './documents.js'
export { normalizePosition } from './position.js'
export { default as PdfPage } from './components/PdfPage.vue'
export { default as Reader } from './components/Reader.vue'
