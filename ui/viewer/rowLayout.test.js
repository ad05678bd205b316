import { describe, expect, it } from 'vitest'
import { rowLayout } from './rowLayout.js'

// Pages of 100 × 200 px, page 2 wider (160) and page 3 higher (300).
const sizes = { 2: [160, 200], 3: [100, 300] }
const sizeOf = (page) => sizes[page] ?? [100, 200]
const layout = (perRow, count = 5, first = 1) => rowLayout({ first, count, perRow, sizeOf, padding: [24, 32], gap: 20 })

describe('row layout', () => {
  it.each([
    // perRow, index: page, top, left from the middle, width, height
    [1, 0, { page: 1, top: 24, left: -50, width: 100, height: 200 }],
    [1, 1, { page: 2, top: 244, left: -80, width: 160, height: 200 }],
    [1, 2, { page: 3, top: 464, left: -50, width: 100, height: 300 }],
    [1, 3, { page: 4, top: 784, left: -50, width: 100, height: 200 }],
    // Two columns of 100 (pages 1, 3, 5) and 160 (pages 2, 4), 280 px wide as a whole;
    // the row of pages 3 and 4 is as high as page 3.
    [2, 0, { page: 1, top: 24, left: -140, width: 100, height: 200 }],
    [2, 1, { page: 2, top: 24, left: -20, width: 160, height: 200 }],
    [2, 2, { page: 3, top: 244, left: -140, width: 100, height: 300 }],
    [2, 3, { page: 4, top: 244, left: -20, width: 100, height: 200 }],
    [2, 4, { page: 5, top: 564, left: -140, width: 100, height: 200 }],
  ])('with %s per row, box %s', (perRow, index, expected) => {
    expect(layout(perRow).box(index)).toEqual(expected)
  })

  it.each([
    // perRow, count: width, height (padding, rows and the gaps between them)
    [1, 5, 160 + 64, 24 + 200 + 20 + 200 + 20 + 300 + 20 + 200 + 20 + 200 + 24],
    [2, 5, 280 + 64, 24 + 200 + 20 + 300 + 20 + 200 + 24],
    // The empty second column keeps its gap, as a grid of two columns does.
    [2, 1, 100 + 20 + 64, 24 + 200 + 24],
    [1, 0, 64, 48],
  ])('with %s per row and %s boxes measures %s × %s', (perRow, count, width, height) => {
    const shape = layout(perRow, count)
    expect([shape.width, shape.height]).toEqual([width, height])
  })

  it.each([
    // One column: rows end at 224, 444, 764, 984, 1204; they start at 24, 244, 464, 784, 1004.
    [0, 23, []],
    [0, 24, [0]],
    [224, 244, [0, 1]],
    [225, 243, []],
    [225, 244, [1]],
    [764, 764, [2]],
    [765, 783, []],
    [444, 2000, [1, 2, 3, 4]],
    [1205, 9999, []],
    [-500, -1, []],
  ])('one column: rows within %s to %s', (top, bottom, indices) => {
    expect(layout(1).indicesWithin(top, bottom)).toEqual(indices)
  })

  it('double: every box of a row that reaches the span', () => {
    expect(layout(2).indicesWithin(300, 300)).toEqual([2, 3])
    expect(layout(2).indicesWithin(544, 563)).toEqual([2, 3])
    expect(layout(2).indicesWithin(545, 563)).toEqual([])
    expect(layout(2).indicesWithin(565, 600)).toEqual([4])
  })

  it.each([
    [1, 1, 0],
    [5, 1, 4],
    [6, 1, -1],
    [0, 1, -1],
    [7, 7, 0],
    [8, 7, -1],
  ])('page %s, laid out from page %s, has box %s', (page, first, index) => {
    expect(layout(1, first === 1 ? 5 : 1, first).indexOf(page)).toBe(index)
  })
})
