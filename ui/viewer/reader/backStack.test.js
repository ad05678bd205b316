import { describe, expect, it } from 'vitest'
import { withBackEntry } from './backStack.js'

// Places 1 … last, oldest first.
const places = (first, last) => Array.from({ length: Math.max(0, last - first + 1) }, (_, index) => first + index)

describe('back stack entries', () => {
  it.each([
    [0, []],
    [31, places(1, 31)],
    [32, places(2, 32)],
  ])('a new place on %s places keeps the newest 32', (count, kept) => {
    expect(withBackEntry(places(1, count), 'new')).toEqual([...kept, 'new'])
  })
})
