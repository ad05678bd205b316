import { describe, expect, it } from 'vitest'
import { chosenPages } from './pageRange.js'

describe('chosen pages of the print dialog', () => {
  it.each([
    ['current', '', 3, 5, [3]],
    ['all', '', 3, 4, [1, 2, 3, 4]],
    ['custom', '2, 1-3，5', 1, 5, [1, 2, 3, 5]],
    ['custom', ' 4 - 5 ,1', 1, 5, [1, 4, 5]],
    ['custom', '3-3', 1, 5, [3]],
    ['custom', '5', 1, 5, [5]],
    ['custom', '3-1', 1, 5, []],
    ['custom', '0-2', 1, 5, []],
    ['custom', '1,,3', 1, 5, []],
    ['custom', '1-3,', 1, 5, []],
    ['custom', '', 1, 5, []],
    ['custom', '  ', 1, 5, []],
    ['custom', '6', 1, 5, []],
    ['custom', '2-6', 1, 5, []],
    ['custom', '1 2', 1, 5, []],
    ['custom', '1-2-3', 1, 5, []],
    ['custom', '-2', 1, 5, []],
    ['custom', '1.5', 1, 5, []],
    ['custom', '２', 1, 5, []],
  ])('%s %j of %i/%i pages gives %j', (choice, text, current, total, expected) => {
    expect(chosenPages(choice, text, current, total)).toEqual(expected)
  })
})
