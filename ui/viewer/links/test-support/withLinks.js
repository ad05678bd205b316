// Gives a generated test PDF (makePdf) link annotations by appending an
// incremental update: the new link annotations and the pages that carry
// them, each with its /Annots list.
import { appendUpdate, readPdfText } from '../../test-support/incrementalUpdate.js'

// `describe(pageRef)` returns page number → list of { rect: [x1, y1, x2, y2]
// in page space, dest or action in PDF syntax }; `pageRef(n)` is the object
// reference of page n (from 1) in PDF syntax.
export function withLinks(pdf, describe) {
  const { text: original, firstFree } = readPdfText(pdf)
  const pages = [...original.matchAll(/(\d+) 0 obj\n(<< \/Type \/Page .*?>>)\nendobj/g)].map((match) => ({
    id: Number(match[1]),
    body: match[2],
  }))
  const pageRef = (page) => `${pages[page - 1].id} 0 R`
  const bodies = new Map()
  let next = firstFree
  for (const [page, links] of Object.entries(describe(pageRef))) {
    const ids = links.map(({ rect, dest, action }) => {
      const target = dest ? `/Dest ${dest}` : `/A ${action}`
      bodies.set(next, `<< /Type /Annot /Subtype /Link /Rect [${rect.join(' ')}] /Border [0 0 0] ${target} >>`)
      return next++
    })
    const { id, body } = pages[Number(page) - 1]
    bodies.set(id, `${body.slice(0, -2)}/Annots [${ids.map((annot) => `${annot} 0 R`).join(' ')}] >>`)
  }
  return appendUpdate(pdf, bodies, next)
}
