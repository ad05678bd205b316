import { describe, expect, it } from 'vitest'
import { fitScale, steppedScale } from './zoom.js'

describe('zoom steps', () => {
  it.each([
    [1.2345, +0.1, 1.33],
    [2.95, +0.1, 3],
    [3, +0.1, 3],
    [0.3, -0.1, 0.25],
    [0.25, -0.1, 0.25],
    [1, -0.1, 0.9],
  ])('%s %s gives %s', (scale, delta, expected) => {
    expect(steppedScale(scale, delta)).toBe(expected)
  })
})

describe('fitted scales', () => {
  it.each([
    ['width of a 612 pt page in 1000 px', 'width', [1000, 800], [612, 792], 1, 1.529],
    ['width of two 612 pt pages in 1000 px', 'width', [1000, 800], [612, 792], 2, 0.748],
    ['page of A4 in 1000 x 700 px', 'page', [1000, 700], [595, 842], 1, 0.774],
    ['width of a tiny viewport, clamped', 'width', [80, 80], [612, 792], 1, 0.25],
    ['page of a tiny page, clamped', 'page', [4000, 4000], [100, 100], 1, 3],
  ])('%s', (_, fit, viewport, page, perRow, expected) => {
    expect(fitScale(fit, viewport, page, perRow)).toBeCloseTo(expected, 3)
  })
})
