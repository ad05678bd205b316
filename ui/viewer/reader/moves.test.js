import { describe, expect, it } from 'vitest'
import { keyMove, nextGesture, pagedScroll, turnsPages, turnTarget, viewStep, wheelAction } from './moves.js'

const defaults = { previous: 'PageUp', next: 'PageDown' }

describe('the reading keys', () => {
  it.each([
    ['ArrowDown', defaults, { kind: 'scroll', axis: 'y', amount: 'line', direction: 1 }],
    ['ArrowUp', defaults, { kind: 'scroll', axis: 'y', amount: 'line', direction: -1 }],
    ['ArrowRight', defaults, { kind: 'scroll', axis: 'x', amount: 'line', direction: 1 }],
    ['ArrowLeft', defaults, { kind: 'scroll', axis: 'x', amount: 'line', direction: -1 }],
    [' ', defaults, { kind: 'scroll', axis: 'y', amount: 'view', direction: 1 }],
    ['Shift+ ', defaults, { kind: 'scroll', axis: 'y', amount: 'view', direction: -1 }],
    ['PageDown', defaults, { kind: 'turn', direction: 1 }],
    ['PageUp', defaults, { kind: 'turn', direction: -1 }],
    ['Home', defaults, { kind: 'end', to: 'first' }],
    ['End', defaults, { kind: 'end', to: 'last' }],
    // The page turns follow the shortcut table.
    ['N', { previous: 'P', next: 'N' }, { kind: 'turn', direction: 1 }],
    ['PageDown', { previous: 'P', next: 'N' }, null],
    ['PageDown', { previous: '', next: '' }, null],
    // Modified keys belong to others (selection, the back stack, the shell).
    ['Shift+ArrowDown', defaults, null],
    ['Alt+ArrowLeft', defaults, null],
    ['Ctrl+End', defaults, null],
    ['A', defaults, null],
    ['', { previous: '', next: '' }, null],
  ])('%j with %j', (key, table, move) => {
    expect(keyMove(key, table)).toEqual(move)
  })

  it.each([
    ['continuous', false],
    ['single', true],
    ['double', true],
  ])('%s turns pages: %s', (mode, turns) => {
    expect(turnsPages(mode)).toBe(turns)
  })
})

describe('steps and turns', () => {
  // A view's height less one line, and never less than half the view.
  it.each([
    [700, 660],
    [81, 41],
    [80, 40],
    [79, 39.5],
    [40, 20],
  ])('Space in a view %i px high scrolls %d px', (height, step) => {
    expect(viewStep(height)).toBe(step)
  })

  it.each([
    ['room beyond the step: one step', 1, 40, 500, { scrollBy: 40 }],
    ['backwards', -1, 40, 500, { scrollBy: -40 }],
    ['room less than the step: to the edge', 1, 660, 100, { scrollBy: 100 }],
    ['just over a pixel left', 1, 40, 1.5, { scrollBy: 1.5 }],
    ['a pixel left counts as the edge', 1, 40, 1, { turn: 1 }],
    ['at the edge', -1, 40, 0, { turn: -1 }],
    ['beyond the edge (the stack padding shown)', 1, 40, -24, { turn: 1 }],
  ])('%s', (_, direction, step, room, result) => {
    expect(pagedScroll(direction, step, room)).toEqual(result)
  })

  it.each([
    ['single, forward', 3, 1, 'single', 10, 4],
    ['single, back', 3, -1, 'single', 10, 2],
    ['single, back from the first page', 1, -1, 'single', 10, 1],
    ['single, on from the last page', 10, 1, 'single', 10, 10],
    ['continuous, forward', 3, 1, 'continuous', 10, 4],
    ['double, from the left page', 1, 1, 'double', 10, 3],
    ['double, from the right page', 2, 1, 'double', 10, 3],
    ['double, back from the right page', 4, -1, 'double', 10, 1],
    ['double, back from the second row', 3, -1, 'double', 10, 1],
    ['double, back from the first row', 2, -1, 'double', 10, 1],
    ['double, on from the last row', 9, 1, 'double', 10, 10],
    ['double, on to a last row of one page', 7, 1, 'double', 9, 9],
    ['double, on from a last row of one page', 9, 1, 'double', 9, 9],
  ])('%s: page %i → %i', (_, current, direction, mode, pageCount, target) => {
    expect(turnTarget(current, direction, mode, pageCount)).toBe(target)
  })
})

describe('the wheel in the single-page layout', () => {
  it.each([
    ['the first event starts a gesture', null, 1000, 1, { direction: 1, last: 1000, turned: false }],
    [
      'an event just within the gap goes on with it',
      { direction: 1, last: 1000, turned: true },
      1249,
      1,
      { direction: 1, last: 1249, turned: true },
    ],
    [
      'an event at the gap starts a new one',
      { direction: 1, last: 1000, turned: true },
      1250,
      1,
      { direction: 1, last: 1250, turned: false },
    ],
    [
      'a change of direction starts a new one',
      { direction: 1, last: 1000, turned: true },
      1010,
      -1,
      { direction: -1, last: 1010, turned: false },
    ],
  ])('%s', (_, gesture, time, direction, next) => {
    expect(nextGesture(gesture, time, direction)).toEqual(next)
  })

  it('a gesture held without a pause never ends, however long', () => {
    let gesture = null
    for (let time = 0; time <= 5000; time += 100) gesture = nextGesture(gesture, time, 1)
    expect(gesture).toEqual({ direction: 1, last: 5000, turned: false })
  })

  it.each([
    ['inside a page taller than the view', false, 300, 'scroll'],
    ['a pixel and a half from the edge', false, 1.5, 'scroll'],
    ['at the edge', false, 1, 'turn'],
    ['past the edge', false, -24, 'turn'],
    ['a gesture that has turned', true, -24, 'hold'],
    ['a gesture that has turned, on a tall page', true, 300, 'hold'],
  ])('%s: %s', (_, turned, room, action) => {
    expect(wheelAction({ direction: 1, last: 0, turned }, room)).toBe(action)
  })
})
