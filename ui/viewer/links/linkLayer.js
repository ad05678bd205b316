// The links of one page, drawn by pdf.js's annotation layer over the page's
// text layer. Only link annotations are given to it: form fields and the
// other kinds are already painted into the canvas and stay as pictures.
import { AnnotationLayer, AnnotationType } from '../pdfjs.js'

// Links with somewhere to go; pdf.js leaves links to other schemes (file:,
// javascript:) without a target, and binds attachments and layer switches
// to services this reader does not have.
export function pageLinks(annotations) {
  return annotations.filter(
    (annotation) =>
      annotation.annotationType === AnnotationType.LINK &&
      (annotation.url || annotation.dest || annotation.action) &&
      !annotation.attachment &&
      !annotation.setOCGState,
  )
}

// Fills `container` with the page's links for `viewport`; resolves with the
// layer, or null when the page has no link.
export async function renderLinkLayer({ page, viewport, container, linkService }) {
  const links = pageLinks(await page.getAnnotations({ intent: 'display' }))
  if (!links.length) return null
  const layer = new AnnotationLayer({ div: container, page, viewport, linkService })
  await layer.render({ annotations: links, renderForms: false, enableScripting: false })
  return layer
}
