// Where a destination of the document leads: the outline's entries and the
// links on its pages name places the same ways (a name, an explicit array
// with a page reference or a zero-based page index, and a view kind).

// The view kinds that name the top edge of the view, and where in the
// explicit array they name it (after the page and the kind itself).
const TOP_AT = new Map([
  ['XYZ', 3],
  ['FitH', 2],
  ['FitBH', 2],
  ['FitR', 5],
])

// `pdf`: the raw pdf.js document (not a reactive proxy). Resolves to { index
// (zero-based page), top (the view's top edge in page space, or null when the
// destination names none) }, or null when `dest` designates no page (no
// destination, an action such as a web link, a name the document does not
// define). A lookup that fails rejects.
export async function resolveDestination(pdf, dest) {
  const explicit = typeof dest === 'string' ? await pdf.getDestination(dest) : dest
  if (!Array.isArray(explicit)) return null
  const [target, kind] = explicit
  const index = typeof target === 'number' ? target : await pdf.getPageIndex(target)
  const top = explicit[TOP_AT.get(kind?.name)]
  return { index, top: typeof top === 'number' && Number.isFinite(top) ? top : null }
}

// How far down the page box the view's top edge `top` lies, as a fraction of
// the box's height (0 to 1), for a page shown through `viewport` (pdf.js's
// viewport at any scale). Only upright and upside-down pages have a vertical
// place for a top edge; turned by a quarter, the view starts at the page's top.
export function offsetInPage(viewport, top) {
  if (top === null || viewport.rotation % 180 !== 0) return 0
  const [, y] = viewport.convertToViewportPoint(0, top)
  return Math.min(1, Math.max(0, y / viewport.height))
}
