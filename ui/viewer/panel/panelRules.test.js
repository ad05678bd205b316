import { describe, expect, it } from 'vitest'
import { flattenOutline, outlineIndent } from './outline.js'
import { nextPanel, panelWidth, thumbnailFrameHeight } from './panelRules.js'

describe('the list a panel request leaves shown', () => {
  it.each([
    ['a toolbar button opens a closed panel', '', { toggle: 'thumbs' }, 'thumbs'],
    ['a toolbar button switches to its list', 'thumbs', { toggle: 'outline' }, 'outline'],
    ['the outline button closes the outline', 'outline', { toggle: 'outline' }, ''],
    ['the marks button closes the marks', 'marks', { toggle: 'marks' }, ''],
    ['the results button closes the results', 'results', { toggle: 'results' }, ''],
    ['a button works on a panel never opened', undefined, { toggle: 'results' }, 'results'],
    ['the switch row keeps the panel open', 'outline', { select: 'marks' }, 'marks'],
    ['the switch row on the list shown keeps it', 'outline', { select: 'outline' }, 'outline'],
    ['a mark made while the marks are shown keeps them', 'marks', { select: 'marks' }, 'marks'],
    ['a mark made with the panel closed opens the marks', '', { select: 'marks' }, 'marks'],
    ['an unknown list changes nothing', 'thumbs', { toggle: 'pages' }, 'thumbs'],
  ])('%s', (_, shown, request, expected) => {
    expect(nextPanel(shown, request)).toBe(expected)
  })
})

describe('panel width', () => {
  it.each([
    ['thumbnails, 1101 px window', 'thumbs', 1101, false, 158],
    ['thumbnails, 1100 px window', 'thumbs', 1100, false, 143],
    ['outline, 1101 px window', 'outline', 1101, false, 158],
    ['outline, 1100 px window', 'outline', 1100, false, 143],
    ['results without an entry, 1101 px', 'results', 1101, false, 158],
    ['results without an entry, 1000 px', 'results', 1000, false, 143],
    ['thumbnails while the search has results', 'thumbs', 1000, true, 143],
    ['marks, 1000 px: 24 %', 'marks', 1000, false, 240],
    ['results with entries, 800 px: 24 %', 'results', 800, true, 192],
    ['marks, 724 px: raised to 174', 'marks', 724, false, 174],
    ['marks, 725 px: 174 exactly', 'marks', 725, false, 174],
    ['marks, 726 px: 24 %, not rounded', 'marks', 726, false, 174.24],
    ['marks, 1116 px: 24 %, not rounded', 'marks', 1116, false, 267.84],
    ['marks, 1117 px: held at 268', 'marks', 1117, false, 268],
    ['results with entries, 1600 px: held at 268', 'results', 1600, true, 268],
    ['marks, 400 px: raised to 174', 'marks', 400, false, 174],
  ])('%s', (_, value, windowWidth, hasResults, expected) => {
    expect(panelWidth({ value, windowWidth, hasResults })).toBeCloseTo(expected, 9)
  })
})

describe('thumbnail frame height', () => {
  it.each([
    ['US Letter', [612, 792], 144.941],
    ['A4', [595, 842], 158.494],
    ['A4 landscape', [842, 595], 79.145],
    ['square', [300, 300], 112],
  ])('%s', (_, size, expected) => {
    expect(thumbnailFrameHeight(size)).toBeCloseTo(expected, 3)
  })
})

describe('outline entry indent', () => {
  it.each([
    [0, 16],
    [1, 28],
    [2, 40],
    [5, 76],
  ])('depth %s: %s px', (depth, expected) => {
    expect(outlineIndent(depth)).toBe(expected)
  })
})

const item = (title, dest, items = []) => ({ title, dest, items, url: null })

describe('flattening an outline', () => {
  it.each([
    ['no outline (null)', null, []],
    ['no outline (undefined)', undefined, []],
    ['an empty outline', [], []],
    [
      'one entry without destination',
      [{ title: 'Link', dest: null, url: 'https://example.com/' }],
      [{ title: 'Link', dest: null, depth: 0 }],
    ],
    [
      'children follow their parent, before the next sibling',
      [item('A', 'a', [item('A.1', [3, { name: 'Fit' }], [item('A.1.a', 'x')]), item('A.2', null)]), item('B', 'b')],
      [
        { title: 'A', dest: 'a', depth: 0 },
        { title: 'A.1', dest: [3, { name: 'Fit' }], depth: 1 },
        { title: 'A.1.a', dest: 'x', depth: 2 },
        { title: 'A.2', dest: null, depth: 1 },
        { title: 'B', dest: 'b', depth: 0 },
      ],
    ],
    [
      'an item without a list of children',
      [{ title: 'Only', dest: 'only' }],
      [{ title: 'Only', dest: 'only', depth: 0 }],
    ],
  ])('%s', (_, outline, expected) => {
    expect(flattenOutline(outline)).toEqual(expected)
  })

  it('flattens an outline nested far deeper than the call stack reaches', () => {
    const depth = 200_000
    let root = item('leaf', null)
    for (let level = depth - 1; level >= 0; level -= 1) root = item(`level ${level}`, null, [root])
    const entries = flattenOutline([root])
    expect(entries).toHaveLength(depth + 1)
    expect(entries.at(-1)).toEqual({ title: 'leaf', dest: null, depth })
  })
})
