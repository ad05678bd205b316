import { describe, expect, it } from 'vitest'
import { menuPlace } from './menuPlace.js'

const menu = { width: 200, height: 150 }
const view = { width: 1000, height: 800 }

describe('menuPlace', () => {
  it.each([
    // Room right of and below the point: the menu's corner is the point.
    [
      { x: 100, y: 100 },
      { left: 100, top: 100 },
    ],
    [
      { x: 800, y: 650 },
      { left: 800, top: 650 },
    ],
    // One pixel short on the right or below: it opens to the left or above.
    [
      { x: 801, y: 100 },
      { left: 601, top: 100 },
    ],
    [
      { x: 100, y: 651 },
      { left: 100, top: 501 },
    ],
    [
      { x: 999, y: 799 },
      { left: 799, top: 649 },
    ],
    // Neither way fits whole: it keeps inside the top-left corner.
    [
      { x: 150, y: 120 },
      { left: 150, top: 120 },
    ],
  ])('opens at %j as %j', (point, place) => {
    expect(menuPlace(point, menu, view)).toEqual(place)
  })

  it.each([
    [
      { x: 50, y: 60 },
      { width: 100, height: 100 },
      { left: 0, top: 0 },
    ],
    [
      { x: 90, y: 90 },
      { width: 100, height: 100 },
      { left: 0, top: 0 },
    ],
  ])('keeps a menu larger than the window at %j on its top-left corner', (point, small, place) => {
    expect(menuPlace(point, menu, small)).toEqual(place)
  })
})
