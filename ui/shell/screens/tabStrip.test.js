import { describe, expect, it } from 'vitest'
import { scrollToShow, stripState, stripStep, wheelDistance } from './tabStrip.js'

describe('the tab strip once its tabs overflow', () => {
  it.each([
    ['tabs that fit', 0, 400, 400, { overflowing: false, atStart: true, atEnd: true }],
    ['a pixel too wide counts as fitting', 0, 400, 401, { overflowing: false, atStart: true, atEnd: true }],
    ['two pixels too wide overflow', 0, 400, 402, { overflowing: true, atStart: true, atEnd: false }],
    ['at the start', 0, 400, 1000, { overflowing: true, atStart: true, atEnd: false }],
    ['within a pixel of the start', 1, 400, 1000, { overflowing: true, atStart: true, atEnd: false }],
    ['in the middle', 2, 400, 1000, { overflowing: true, atStart: false, atEnd: false }],
    ['short of the end', 598, 400, 1000, { overflowing: true, atStart: false, atEnd: false }],
    ['within a pixel of the end', 599, 400, 1000, { overflowing: true, atStart: false, atEnd: true }],
    ['at the end', 600, 400, 1000, { overflowing: true, atStart: false, atEnd: true }],
  ])('%s', (_, scrollLeft, clientWidth, scrollWidth, state) => {
    expect(stripState({ scrollLeft, clientWidth, scrollWidth })).toEqual(state)
  })

  it.each([
    [400, 320],
    [401, 321],
    [1, 1],
    [0, 1],
  ])('an arrow button moves a strip %i px wide by %i px', (width, step) => {
    expect(stripStep(width)).toBe(step)
  })

  it.each([
    ['a vertical wheel', { deltaX: 0, deltaY: 120, deltaMode: 0 }, 120],
    ['a vertical wheel towards the user', { deltaX: 0, deltaY: -53, deltaMode: 0 }, -53],
    ['a sideways wheel', { deltaX: -30, deltaY: 0, deltaMode: 0 }, -30],
    ['the larger movement wins', { deltaX: 10, deltaY: -12, deltaMode: 0 }, -12],
    ['a tie goes to the vertical', { deltaX: 10, deltaY: -10, deltaMode: 0 }, -10],
    ['a wheel counted in lines', { deltaX: 0, deltaY: 3, deltaMode: 1 }, 120],
  ])('%s', (_, event, distance) => {
    expect(wheelDistance(event)).toBe(distance)
  })

  // A strip 400 px wide scrolled to 300 shows 300 … 700.
  it.each([
    ['a tab in view stays', 300, 400, 400, 200, 300],
    ['a tab touching both edges stays', 300, 400, 300, 400, 300],
    ['a tab a pixel past the right edge', 300, 400, 501, 200, 301],
    ['a tab cut at the right edge, its close button hidden', 300, 400, 600, 200, 400],
    ['a tab a pixel before the left edge', 300, 400, 299, 200, 299],
    ['a tab wholly to the left', 300, 400, 0, 200, 0],
    ['a tab wider than the strip shows its start', 300, 400, 500, 401, 500],
  ])('%s', (_, scrollLeft, clientWidth, left, width, place) => {
    expect(scrollToShow(scrollLeft, clientWidth, left, width)).toBe(place)
  })
})
