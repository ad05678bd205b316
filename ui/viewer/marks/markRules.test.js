import { describe, expect, it } from 'vitest'
import {
  holdsMarks,
  keepValidMarks,
  markKey,
  nameIndexAfter,
  nameKey,
  savedLabel,
  withMarkSaved,
  withoutMark,
  withUndoEntry,
} from './markRules.js'

describe('storage keys', () => {
  it.each([
    [['ab12', 'cd34'], 1024, 'vexa-marks-v1/["ab12","cd34",1024]'],
    [['ab12', null], 1024, 'vexa-marks-v1/["ab12",null,1024]'],
    [['ab12'], 7, 'vexa-marks-v1/["ab12",null,7]'],
    [undefined, 0, 'vexa-marks-v1/[null,null,0]'],
  ])('fingerprints %j and size %d: %s', (fingerprints, size, key) => {
    expect(markKey(fingerprints, size)).toBe(key)
  })

  it.each([
    ['Report.pdf', 'vexa-marked-name/report.pdf'],
    ['REPORT.PDF', 'vexa-marked-name/report.pdf'],
    ['年度 Report.PDF', 'vexa-marked-name/年度 report.pdf'],
  ])('file name %s: %s', (name, key) => {
    expect(nameKey(name)).toBe(key)
  })
})

describe('the load check', () => {
  const good = { id: 'a', kind: 'note', page: 2, parts: [], quote: 'q', label: 'l' }
  it.each([
    ['a whole record', good, true],
    ['only id, parts and page', { id: 'b', parts: [], page: 1 }, true],
    ['no record', null, false],
    ['a text', 'mark', false],
    ['a list', ['a', [], 1], false],
    ['a numeric id', { ...good, id: 7 }, false],
    ['no id', { parts: [], page: 1 }, false],
    ['parts that are no list', { ...good, parts: { page: 1 } }, false],
    ['no parts', { id: 'c', page: 1 }, false],
    ['a fractional page', { ...good, page: 1.5 }, false],
    ['a page as text', { ...good, page: '2' }, false],
    ['no page', { id: 'd', parts: [] }, false],
  ])('%s: kept %s', (_, record, kept) => {
    expect(keepValidMarks([good, record])).toEqual(kept ? [good, record] : [good])
  })
})

describe('stored lists that hold marks', () => {
  it.each([
    [null, false],
    ['', false],
    ['[]', false],
    ['[{"id":"a"}]', true],
    ['{"id":"a"}', false],
    ['not json', false],
  ])('%j: %s', (text, holds) => {
    expect(holdsMarks(text)).toBe(holds)
  })
})

describe('the name index after a change', () => {
  it.each([
    [[], 'A', true, ['A']],
    [['A'], 'B', true, ['A', 'B']],
    [['A', 'B'], 'A', true, ['B', 'A']],
    [['A', 'B', 'C'], 'B', false, ['A', 'C']],
    [['A'], 'A', false, []],
    [['B'], 'A', false, ['B']],
  ])('%j after %s (has marks: %s): %j', (index, key, hasMarks, after) => {
    expect(nameIndexAfter(index, key, hasMarks)).toEqual(after)
  })
})

describe('list changes', () => {
  const a = { id: 'a', label: 'A' }
  const b = { id: 'b', label: 'B' }
  const c = { id: 'c', label: 'C' }

  it('replaces a saved record in its place and appends a new one', () => {
    expect(withMarkSaved([a, b, c], { id: 'b', label: 'B2' })).toEqual([a, { id: 'b', label: 'B2' }, c])
    expect(withMarkSaved([a, b], c)).toEqual([a, b, c])
  })

  it('takes a mark out by its id', () => {
    expect(withoutMark([a, b, c], 'b')).toEqual([a, c])
    expect(withoutMark([a], 'x')).toEqual([a])
  })

  it.each([
    [0, 1],
    [19, 20],
    [20, 20],
    [25, 20],
  ])('an undo stack of %d takes one more and holds %d, the newest last', (length, held) => {
    const undo = Array.from({ length }, (_, index) => [index])
    const after = withUndoEntry(undo, ['new'])
    expect(after).toHaveLength(held)
    expect(after.at(-1)).toEqual(['new'])
    if (length >= 20) expect(after[0]).toEqual([length - 19])
  })
})

describe('saved labels', () => {
  const text = (length) => 'x'.repeat(length)
  it.each([
    ['a bookmark name with blanks around', 'bookmark', '  第 3 页 ', '第 3 页'],
    ['an empty bookmark name', 'bookmark', '', null],
    ['a bookmark name of blanks', 'bookmark', ' \n\t ', null],
    ['a bookmark name of 180', 'bookmark', text(180), text(180)],
    ['a bookmark name of 181', 'bookmark', text(181), null],
    ['a bookmark name of 180 between blanks', 'bookmark', ` ${text(180)} `, text(180)],
    ['a note of 5000', 'note', text(5000), text(5000)],
    ['a note of 5001', 'note', text(5001), null],
    ['a note of an ideographic blank', 'note', '\u3000', null],
    ['a note without text', 'note', undefined, null],
  ])('%s', (_, kind, label, saved) => {
    expect(savedLabel(kind, label)).toBe(saved)
  })
})
