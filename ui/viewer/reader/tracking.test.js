import { describe, expect, it } from 'vitest'
import { pageAtProbe } from './tracking.js'

// Boxes 100 px high, 20 px apart, the first at 0: [top, bottom] per page.
const column = (count) => Array.from({ length: count }, (_, index) => ({ top: index * 120, bottom: index * 120 + 100 }))

describe('current page at the probe line', () => {
  it.each([
    ['in the gap, 8 px below page 3 and 12 px above page 4', column(6), 1, 348, 5, 3],
    ['in the gap, 12 px below page 3 and 8 px above page 4', column(6), 1, 352, 1, 4],
    ['at equal distances, page 4 stays current', column(6), 1, 350, 4, 4],
    ['at equal distances, page 3 stays current', column(6), 1, 350, 3, 3],
    ['at equal distances, neither current: the first', column(6), 1, 350, 1, 3],
    ['crossing a page', column(6), 1, 530, 1, 5],
    ['above the first page', column(6), 1, -40, 3, 1],
    ['below the last page', column(6), 1, 900, 2, 6],
    // Two per row; the left page of row 2 is short, so the row ends with the right page.
    [
      'in a row whose left page is short',
      [
        { top: 0, bottom: 100 },
        { top: 0, bottom: 100 },
        { top: 120, bottom: 150 },
        { top: 120, bottom: 220 },
        { top: 240, bottom: 340 },
        { top: 240, bottom: 340 },
      ],
      2,
      200,
      1,
      4,
    ],
    ['two per row, in the gap below row 1', column(3).flatMap((box) => [box, box]), 2, 104, 5, 1],
  ])('%s', (_, boxes, perRow, probe, current, expected) => {
    const rectOf = (index) => boxes[index]
    expect(pageAtProbe({ count: boxes.length, perRow, rectOf, probe, current })).toBe(expected)
  })

  // Six pages in a view from 400 to 700 scrolled to its end: page 4 is at the
  // probe line (432), pages 5 and 6 show below it.
  it.each([
    ['the last page gone to stays current', 6, 700, 6],
    ['a page below the probe line gone to stays current', 5, 700, 5],
    ['a page above the one at the probe line gives way', 3, 700, 4],
    ['not at the end, the probe line decides', 6, undefined, 4],
    // The view's bottom at 600 reaches page 6's top (600) only when it passes it.
    ['a page gone to that does not show gives way', 6, 600, 4],
    ['a page gone to that shows by one pixel stays', 6, 601, 6],
  ])('scrolled to the end: %s', (_, current, endBottom, expected) => {
    const boxes = column(6)
    const rectOf = (index) => boxes[index]
    expect(pageAtProbe({ count: 6, perRow: 1, rectOf, probe: 432, current, endBottom })).toBe(expected)
  })

  it('reads only a few boxes of a long document', () => {
    const boxes = column(5000)
    let reads = 0
    const rectOf = (index) => {
      reads += 1
      return boxes[index]
    }
    expect(pageAtProbe({ count: 5000, perRow: 1, rectOf, probe: 120 * 3210 + 50, current: 1 })).toBe(3211)
    expect(reads).toBeLessThan(40)
  })
})
