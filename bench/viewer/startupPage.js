// The start-up benchmark's page for pdf.js's own PDFViewer: it opens the file
// named by the query (`file`, a URL) as pdf.js's viewer does, with pdf.js's
// default loading (range requests, streaming, fetching ahead) and the same
// resources as the reader, and marks the moments that the reader marks, so
// that both timelines are read alike. `window.benchViewer` is the viewer.
import { markOnce } from '../../ui/common/timeline.js'
import { commonOptions, getDocument } from '../../ui/viewer/pdfjs.js'
import { mountPdfViewer } from './pdfViewer.js'

markOnce('vexa:script')
markOnce('vexa:mounted')
const pdf = await getDocument({ ...commonOptions, url: new URLSearchParams(location.search).get('file') }).promise
markOnce('vexa:document-opened')
const { eventBus, viewer } = await mountPdfViewer(pdf)
eventBus.on('pagerendered', () => markOnce('vexa:page-drawn'))
window.benchViewer = viewer
