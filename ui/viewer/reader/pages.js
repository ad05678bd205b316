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

// The pages drawn ahead while the reader is idle: the row after the last row
// that carries surfaces, then the row before the first, of the pages laid
// out (1 to `pageCount` in rows of `perRow`), without those already carried.
export function pagesAhead(carried, pageCount, perRow) {
  if (carried.length === 0) return []
  const rowOf = (page) => Math.floor((page - 1) / perRow)
  const rowPages = (row) => Array.from({ length: perRow }, (_, index) => row * perRow + index + 1)
  const rows = carried.map(rowOf)
  const ahead = [...rowPages(Math.max(...rows) + 1), ...rowPages(Math.min(...rows) - 1)]
  return ahead.filter((page) => page >= 1 && page <= pageCount && !carried.includes(page))
}
