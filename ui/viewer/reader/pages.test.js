import { describe, expect, it } from 'vitest'
import { coercePage, laidOutPages, pagesPerRow } from './pages.js'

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
