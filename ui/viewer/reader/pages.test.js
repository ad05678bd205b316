import { describe, expect, it } from 'vitest'
import { coercePage, laidOutPages, pagesAhead, pagesPerRow } from './pages.js'

describe('goToPage targets', () => {
  it.each([
    ['abc', 1],
    ['', 1],
    [0, 1],
    [-3, 1],
    [1e9, 20],
    ['1e9', 20],
    [4.8, 4],
    ['7', 7],
    [20, 20],
  ])('%s gives page %s of 20', (target, expected) => {
    expect(coercePage(target, 20)).toBe(expected)
  })
})

describe('laid-out pages', () => {
  it.each([
    ['continuous', 4, 2, { first: 1, count: 4 }],
    ['double', 3, 3, { first: 1, count: 3 }],
    ['single', 4, 3, { first: 3, count: 1 }],
  ])('%s with %s pages at page %s', (mode, count, current, expected) => {
    expect(laidOutPages(mode, count, current)).toEqual(expected)
  })
})

describe('pages per row', () => {
  it.each([
    ['continuous', 1],
    ['single', 1],
    ['double', 2],
  ])('%s sets %s', (mode, expected) => {
    expect(pagesPerRow(mode)).toBe(expected)
  })
})

describe('pages drawn ahead', () => {
  it.each([
    ['the start of a document', [1, 2], 3, 1, [3]],
    ['the middle, next before previous', [5, 6], 20, 1, [7, 4]],
    ['the end', [19, 20], 20, 1, [18]],
    ['a page one short of the end', [18, 19], 20, 1, [20, 17]],
    ['a document shown whole', [1, 2, 3], 3, 1, []],
    ['a single page, one each way', [1], 1, 1, []],
    ['two-page rows, whole rows', [3, 4], 20, 2, [5, 6, 1, 2]],
    ['two-page rows, a lone last page', [17, 18], 19, 2, [19, 15, 16]],
    ['two-page rows, from a half-carried row', [4], 20, 2, [5, 6, 1, 2]],
    ['pages in any order', [6, 5], 20, 1, [7, 4]],
    ['nothing carried', [], 20, 1, []],
  ])('at %s', (_, carried, pageCount, perRow, expected) => {
    expect(pagesAhead(carried, pageCount, perRow)).toEqual(expected)
  })
})
