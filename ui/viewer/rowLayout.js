// Where each box of a long list stands, computed from the boxes' sizes alone:
// rows of `perRow` boxes inside a padding, a gap between rows and between the
// boxes of a row, one centred column, or columns centred as a whole, each row
// as high as its highest box. The reader's page stack and the thumbnail list
// build boxes only near the view, and everything that needs a box's place
// (scrolling to it, the current page, which boxes to build) reads it here, so
// no cost grows with the length of the list but this one pass over the sizes.

// `count` boxes, the first showing page `first`, `perRow` to a row;
// `sizeOf(page)` gives a box's [width, height] in CSS pixels; `padding`:
// [vertical, horizontal] around the rows; `gap` between rows and columns.
export function rowLayout({ first, count, perRow, sizeOf, padding: [paddingY, paddingX], gap }) {
  const widths = new Float64Array(count)
  const heights = new Float64Array(count)
  const columns = new Float64Array(perRow)
  for (let index = 0; index < count; index += 1) {
    const [width, height] = sizeOf(first + index)
    widths[index] = width
    heights[index] = height
    columns[index % perRow] = Math.max(columns[index % perRow], width)
  }
  const rows = Math.ceil(count / perRow)
  // rowTops[row] is the top of that row; rowTops[rows] lies one gap below the last.
  const rowTops = new Float64Array(rows + 1)
  const rowHeights = new Float64Array(rows)
  rowTops[0] = paddingY
  for (let row = 0; row < rows; row += 1) {
    let height = 0
    for (let index = row * perRow; index < Math.min(count, (row + 1) * perRow); index += 1)
      height = Math.max(height, heights[index])
    rowHeights[row] = height
    rowTops[row + 1] = rowTops[row] + height + gap
  }
  const gridWidth = columns.reduce((sum, width) => sum + width, 0) + gap * (perRow - 1)
  const rowBottom = (row) => rowTops[row] + rowHeights[row]

  // The first row whose bottom edge is at or below `y`: rows, if none.
  function firstRowReaching(y) {
    let low = 0
    let high = rows
    while (low < high) {
      const middle = (low + high) >> 1
      if (rowBottom(middle) >= y) high = middle
      else low = middle + 1
    }
    return low
  }

  return {
    first,
    count,
    perRow,
    width: gridWidth + 2 * paddingX,
    height: (rows > 0 ? rowTops[rows] - gap : paddingY) + paddingY,
    // The index of a page's box, or −1 for a page not laid out.
    indexOf: (page) => (page >= first && page < first + count ? page - first : -1),
    // A box's place: `top` from the top edge, `left` from the middle (the
    // column, or the columns together, are centred).
    box(index) {
      const column = index % perRow
      let left = -gridWidth / 2
      for (let before = 0; before < column; before += 1) left += columns[before] + gap
      return {
        page: first + index,
        top: rowTops[Math.floor(index / perRow)],
        left: perRow === 1 ? -widths[index] / 2 : left,
        width: widths[index],
        height: heights[index],
      }
    },
    // The indices of the boxes in the rows that reach into [top, bottom]
    // (stack coordinates, edges included), in order.
    indicesWithin(top, bottom) {
      const indices = []
      for (let row = firstRowReaching(top); row < rows && rowTops[row] <= bottom; row += 1) {
        for (let index = row * perRow; index < Math.min(count, (row + 1) * perRow); index += 1) indices.push(index)
      }
      return indices
    },
  }
}
