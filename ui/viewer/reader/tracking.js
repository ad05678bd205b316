// Which page is current while the user scrolls: the page nearest to a probe
// line just below the viewport's top. Rows are searched by their bottom edge,
// so one scroll frame reads a handful of page boxes, not all of them.

// `count` boxes in page order, `perRow` per row; `rectOf(index)` gives a box's
// { top, bottom } on screen; `current` is the current page (from 1); `endBottom`
// is the viewport's bottom edge when it is scrolled as far down as it goes, else
// absent. Returns the new current page.
export function pageAtProbe({ count, perRow, rectOf, probe, current, endBottom }) {
  const rows = Math.ceil(count / perRow)
  const rowBoxes = (row) => {
    const first = row * perRow
    return Array.from({ length: Math.min(perRow, count - first) }, (_, index) => first + index)
  }
  const rowBottom = (row) => Math.max(...rowBoxes(row).map((index) => rectOf(index).bottom))
  let low = 0
  let high = rows
  while (low < high) {
    const middle = (low + high) >> 1
    if (rowBottom(middle) >= probe) high = middle
    else low = middle + 1
  }
  const candidates = [...(low > 0 ? rowBoxes(low - 1) : []), ...(low < rows ? rowBoxes(low) : [])]
  let best = null
  for (const index of candidates) {
    const { top, bottom } = rectOf(index)
    const distance = probe >= top && probe <= bottom ? 0 : Math.min(Math.abs(probe - top), Math.abs(probe - bottom))
    const page = index + 1
    // On equal distance the current page keeps its place, else the first wins.
    if (!best || distance < best.distance || (distance === best.distance && page === current)) best = { page, distance }
  }
  if (!best) return current
  // Scrolled to the end, the last pages never reach the probe line: a page
  // further down that the user went to stays current while it shows.
  if (endBottom !== undefined && current > best.page && current <= count && rectOf(current - 1).top < endBottom)
    return current
  return best.page
}
