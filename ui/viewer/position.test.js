import { describe, expect, it } from 'vitest'
import { normalizePosition } from './position.js'

const defaults = { page: 1, offset: 0, left: 0, mode: 'continuous', theme: 'white', fit: 'page', scale: 1, rotation: 0 }

describe('normalizePosition', () => {
  it.each([
    ['nothing', undefined, 5, defaults],
    ['a text', 'page 3', 5, defaults],
    ['a page beyond the end, with a fraction', { page: 7.9 }, 5, { ...defaults, page: 5 }],
    ['a fractional page inside the range', { page: 2.6 }, 5, { ...defaults, page: 2 }],
    [
      'values out of range, empty fit, unknown mode',
      { scale: 9, offset: -3, rotation: 45, fit: '', mode: 'book' },
      5,
      { ...defaults, scale: 3, offset: -1, rotation: 0, fit: '', mode: 'continuous' },
    ],
    [
      'numbers that are not finite or are texts',
      { page: Number.NaN, scale: Infinity, left: '0.5', offset: null },
      5,
      defaults,
    ],
    [
      'a kept layout, theme, fit and rotation',
      { mode: 'double', theme: 'dark', fit: 'width', rotation: 270, left: 2, scale: 0.1 },
      5,
      { ...defaults, mode: 'double', theme: 'dark', fit: 'width', rotation: 270, left: 1, scale: 0.25 },
    ],
    ['an unknown theme and fit', { theme: 'sepia', fit: 'height', page: 4 }, 5, { ...defaults, page: 4 }],
  ])('%s', (_, position, pages, expected) => {
    expect(normalizePosition(position, pages)).toEqual(expected)
  })
})
