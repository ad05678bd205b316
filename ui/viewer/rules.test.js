import { describe, expect, it } from 'vitest'
import { coercePage, laidOutPages } from './pages.js'
import { normalizePosition } from './position.js'
import { canvasLayout } from './surfaceScale.js'
import { pageAtProbe } from './tracking.js'
import { fitScale, steppedScale } from './zoom.js'

const defaults = { page: 1, offset: 0, left: 0, mode: 'continuous', theme: 'white', fit: 'page', scale: 1, rotation: 0 }

describe('normalizePosition', () => {
  it.each([
    ['nothing', undefined, 5, defaults],
    ['a text', 'page 3', 5, defaults],
    ['a page beyond the end, with a fraction', { page: 7.9 }, 5, { ...defaults, page: 5 }],
    ['a fractional page inside the range', { page: 2.6 }, 5, { ...defaults, page: 2 }],
    ['values out of range, empty fit, unknown mode', { scale: 9, offset: -3, rotation: 45, fit: '', mode: 'book' }, 5,
      { ...defaults, scale: 3, offset: -1, rotation: 0, fit: '', mode: 'continuous' }],
    ['numbers that are not finite or are texts', { page: Number.NaN, scale: Infinity, left: '0.5', offset: null }, 5, defaults],
    ['a kept layout, theme, fit and rotation', { mode: 'double', theme: 'dark', fit: 'width', rotation: 270, left: 2, scale: 0.1 }, 5,
      { ...defaults, mode: 'double', theme: 'dark', fit: 'width', rotation: 270, left: 1, scale: 0.25 }],
    ['an unknown theme and fit', { theme: 'sepia', fit: 'height', page: 4 }, 5, { ...defaults, page: 4 }],
  ])('%s', (_, position, pages, expected) => {
    expect(normalizePosition(position, pages)).toEqual(expected)
  })
})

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

describe('canvas output scale', () => {
  it.each([
    ['612 x 792 at ratio 1.5', 612, 792, 1.5, 1.5, [918, 1188]],
    ['A4 at scale 3, ratio 2: the pixel budget wins', 595.28 * 3, 841.89 * 3, 2, 1.631, [2912, 4119]],
    ['ratio 3 is capped at 2', 100, 100, 3, 2, [200, 200]],
    ['unknown ratio counts as 1', 612, 792, undefined, 1, [612, 792]],
  ])('%s', (_, width, height, ratio, scale, pixels) => {
    const layout = canvasLayout(width, height, ratio)
    expect(layout.scale).toBeCloseTo(scale, 3)
    expect(layout.pixels).toEqual(pixels)
    expect(layout.transform).toEqual(layout.scale === 1 ? undefined : [layout.scale, 0, 0, layout.scale, 0, 0])
  })

  it('passes no transform at exactly 1', () => {
    expect(canvasLayout(612, 792, 1).transform).toBeUndefined()
  })
})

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
    ['in a row whose left page is short', [
      { top: 0, bottom: 100 }, { top: 0, bottom: 100 },
      { top: 120, bottom: 150 }, { top: 120, bottom: 220 },
      { top: 240, bottom: 340 }, { top: 240, bottom: 340 },
    ], 2, 200, 1, 4],
    ['two per row, in the gap below row 1', column(3).flatMap((box) => [box, box]), 2, 104, 5, 1],
  ])('%s', (_, boxes, perRow, probe, current, expected) => {
    const rectOf = (index) => boxes[index]
    expect(pageAtProbe({ count: boxes.length, perRow, rectOf, probe, current })).toBe(expected)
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

describe('goToPage targets', () => {
  it.each([
    ['abc', 1], ['', 1], [0, 1], [-3, 1], [1e9, 20], ['1e9', 20], [4.8, 4], ['7', 7], [20, 20],
  ])('%s gives page %s of 20', (target, expected) => {
    expect(coercePage(target, 20)).toBe(expected)
  })
})

describe('laid-out pages', () => {
  it.each([
    ['continuous', 4, 2, [1, 2, 3, 4]],
    ['double', 3, 3, [1, 2, 3]],
    ['single', 4, 3, [3]],
  ])('%s with %s pages at page %s', (mode, count, current, expected) => {
    expect(laidOutPages(mode, count, current)).toEqual(expected)
  })
})
