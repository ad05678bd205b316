// Which pages the reader lays out and which of them carry a page surface.

// A page-number request from a field, a key or a link, made a valid page.
export function coercePage(target, pageCount) {
  let page = Number(target)
  if (Number.isNaN(page) || page === 0) page = 1
  return Math.min(pageCount, Math.max(1, Math.floor(page)))
}

// "single" shows the current page alone; the other layouts show every page.
// The pages laid out run from `first`, `count` of them.
export function laidOutPages(mode, pageCount, current) {
  return mode === 'single' ? { first: current, count: 1 } : { first: 1, count: pageCount }
}

// "double" sets two pages side by side in each row.
export function pagesPerRow(mode) {
  return mode === 'double' ? 2 : 1
}

// Only the current page and the pages within reach of the viewport are drawn;
// every other page is an empty box of the right size.
export function carriesSurface(page, current, visible) {
  return page === current || visible.has(page)
}
