// pdf.js's own PDFViewer with default options, mounted into the bench page's
// stage: the peer that the viewer benchmarks compare the reader with.
import * as pdfjsLib from 'pdfjs-dist'
import './stage.css'

// `pdf`: a pdf.js document. `findController` gives the viewer pdf.js's own
// find controller (default options), as pdf.js's viewer application has it.
export async function mountPdfViewer(pdf, { findController = false } = {}) {
  globalThis.pdfjsLib = pdfjsLib
  await import('pdfjs-dist/web/pdf_viewer.css')
  const { EventBus, PDFFindController, PDFLinkService, PDFViewer } = await import('pdfjs-dist/web/pdf_viewer.mjs')
  const stage = document.getElementById('stage')
  stage.innerHTML = '<div id="viewerContainer"><div class="pdfViewer"></div></div>'
  const container = document.getElementById('viewerContainer')
  const eventBus = new EventBus()
  const linkService = new PDFLinkService({ eventBus })
  const finder = findController ? new PDFFindController({ eventBus, linkService }) : undefined
  const viewer = new PDFViewer({ container, eventBus, linkService, findController: finder })
  linkService.setViewer(viewer)
  // Drawn at the same size as our reader, which fits the page by default.
  eventBus.on('pagesinit', () => {
    viewer.currentScaleValue = 'page-fit'
  })
  viewer.setDocument(pdf)
  linkService.setDocument(pdf)
  return { container, eventBus, viewer, findController: finder }
}
