import { describe, expect, it } from 'vitest'
import { groupOf, groupSpan, hasNextGroup, hasPreviousGroup } from './groups.js'
import { findTextMatches, joinItems } from './matching.js'
import { hitSnippet } from './snippet.js'
import { searchStatus } from './status.js'

// Text items as pdf.js lists them; a trailing "⏎" marks an item after which
// the line ends.
const line = (...texts) =>
  texts.map((text) => (text.endsWith('⏎') ? { str: text.slice(0, -1), hasEOL: true } : { str: text, hasEOL: false }))
// Matches written as [item, start, end] triples.
const pieces = (matches) => matches.map((match) => match.map(({ item, start, end }) => [item, start, end]))

describe('joining the items of a page', () => {
  it.each([
    ['Han across a line end', ['中文⏎', '排版'], '中文排版'],
    ['an ideographic full stop before the line end', ['中文。⏎', '排版'], '中文。 排版'],
    ['Hangul across a line end', ['한국⏎', '어'], '한국 어'],
    ['Latin across a line end', ['hello⏎', 'world'], 'hello world'],
    ['Katakana then Hiragana', ['カタ⏎', 'かな'], 'カタかな'],
    ['Han then Latin', ['中文⏎', 'abc'], '中文 abc'],
    ['Latin then Han', ['abc⏎', '中文'], 'abc 中文'],
    ['a Han character beyond the BMP before the line end', ['𠀀⏎', '中'], '𠀀中'],
    ['a Han character beyond the BMP after the line end', ['中⏎', '𠀀'], '中𠀀'],
    ['Latin, then a Han character beyond the BMP, before the line end', ['a𠀀⏎', '𠀀b'], 'a𠀀𠀀b'],
    ['Latin before a line end and a Han character beyond the BMP', ['a⏎', '𠀀'], 'a 𠀀'],
    ['items on one line', ['ab', 'cd'], 'abcd'],
    ['an empty item that ends the line', ['hello', '⏎', 'world'], 'hello world'],
    ['an empty item between the line end and the next text', ['hello⏎', '', 'world'], 'hello world'],
    ['two line ends in a row', ['a⏎', '⏎', 'b'], 'a b'],
  ])('%s', (_, texts, joined) => {
    expect(joinItems(line(...texts)).text).toBe(joined)
  })

  it('records where each non-empty item lies, in UTF-16 units', () => {
    expect(joinItems(line('a𠀀⏎', '', 'b', '中⏎', '文')).spans).toEqual([
      { item: 0, start: 0, end: 3 },
      { item: 2, start: 4, end: 5 },
      { item: 3, start: 5, end: 6 },
      { item: 4, start: 6, end: 7 },
    ])
  })
})

describe('findTextMatches', () => {
  it.each([
    [
      'Han rejoined across a line end',
      ['中文⏎', '排版'],
      '文排',
      [
        [
          [0, 1, 2],
          [1, 0, 1],
        ],
      ],
    ],
    ['no match through the blank after a full stop', ['中文。⏎', '排版'], '。排', []],
    [
      'the blank after a full stop is painted nowhere',
      ['中文。⏎', '排版'],
      '。 排',
      [
        [
          [0, 2, 3],
          [1, 0, 1],
        ],
      ],
    ],
    [
      'Latin words across a line end',
      ['hello⏎', 'world'],
      'hello world',
      [
        [
          [0, 0, 5],
          [1, 0, 5],
        ],
      ],
    ],
    ['Latin words not run together', ['hello⏎', 'world'], 'helloworld', []],
    [
      'a match across two items of one line',
      ['ab', 'cd'],
      'bc',
      [
        [
          [0, 1, 2],
          [1, 0, 1],
        ],
      ],
    ],
    [
      'a match across three items, empty ones skipped',
      ['ab', '', 'c', 'de'],
      'bcd',
      [
        [
          [0, 1, 2],
          [2, 0, 1],
          [3, 0, 1],
        ],
      ],
    ],
    ['a trimmed query with inner spaces', ['x a b'], '  a   b ', [[[0, 2, 5]]]],
    ['the same query in other case and spacing', ['A  B'], '  a   b ', [[[0, 0, 4]]]],
    [
      'the same query across a line end',
      ['a⏎', 'b'],
      '  a   b ',
      [
        [
          [0, 0, 1],
          [1, 0, 1],
        ],
      ],
    ],
    ['a query whose space is ideographic', ['中文 排版'], '中文\u3000排版', [[[0, 0, 5]]]],
    ['a plus sign taken literally', ['1+1'], '1+1', [[[0, 0, 3]]]],
    ['a plus sign that is no repetition', ['11'], '1+1', []],
    ['a dot that is no wildcard', ['abc a.c'], 'a.c', [[[0, 4, 7]]]],
    ['brackets, braces, bar and caret taken literally', ['[b]{2}a|b^$'], '[b]{2}a|b^$', [[[0, 0, 11]]]],
    ['a backslash taken literally', ['5 \\d'], '\\d', [[[0, 2, 4]]]],
    ['a question mark and parentheses', ['colour? (c)'], 'colour? (c)', [[[0, 0, 11]]]],
    ['Unicode case-insensitive', ['ÉCOLE Straße'], 'école STRAßE', [[[0, 0, 12]]]],
    ['simple case folding only', ['Straße'], 'STRASSE', []],
    [
      'beyond the BMP, no blank, offsets in UTF-16 units',
      ['𠀀⏎', '中文'],
      '𠀀中',
      [
        [
          [0, 0, 2],
          [1, 0, 1],
        ],
      ],
    ],
    ['beyond the BMP inside an item', ['a𠀀b'], '𠀀b', [[[0, 1, 4]]]],
    ['matches left to right without overlap', ['aaaaa'], 'aa', [[[0, 0, 2]], [[0, 2, 4]]]],
    ['a later match after the spans of an earlier one', ['foo bar', 'foo'], 'foo', [[[0, 0, 3]], [[1, 0, 3]]]],
    ['a blank query', ['a b'], ' \t ', []],
    ['an empty query', ['a b'], '', []],
  ])('%s', (_, texts, query, expected) => {
    expect(pieces(findTextMatches(line(...texts), query))).toEqual(expected)
  })
})

describe('the snippet of a hit', () => {
  const snippet = (texts, triples) =>
    hitSnippet(
      texts.map((str) => ({ str })),
      triples.map(([item, start, end]) => ({ item, start, end })),
    )

  it.each([
    [
      'in the first item, with nothing before it',
      ['needle in a haystack', 'more'],
      [[0, 0, 6]],
      'needle in a haystackmore',
    ],
    ['in the last item, with nothing after it', ['begin ', 'find the needle'], [[1, 9, 15]], 'begin find the needle'],
    ['the only item', ['a needle b'], [[0, 2, 8]], 'a needle b'],
    [
      'across two items',
      ['ab', 'cd'],
      [
        [0, 1, 2],
        [1, 0, 1],
      ],
      'abcd',
    ],
    [
      '24 units before, all kept',
      ['a'.repeat(10), `${'b'.repeat(14)}HIT`],
      [[1, 14, 17]],
      `${'a'.repeat(10)}${'b'.repeat(14)}HIT`,
    ],
    [
      '25 units before, the first dropped',
      ['a'.repeat(11), `${'b'.repeat(14)}HIT`],
      [[1, 14, 17]],
      `${'a'.repeat(10)}${'b'.repeat(14)}HIT`,
    ],
    [
      'only the neighbouring items count',
      ['zzz', 'a'.repeat(4), 'HIT', 'c'.repeat(4), 'zzz'],
      [[2, 0, 3]],
      'aaaaHITcccc',
    ],
    [
      '32 units after, all kept',
      [`HIT${'c'.repeat(20)}`, 'd'.repeat(12)],
      [[0, 0, 3]],
      `HIT${'c'.repeat(20)}${'d'.repeat(12)}`,
    ],
    [
      '33 units after, the last dropped',
      [`HIT${'c'.repeat(20)}`, `${'d'.repeat(12)}e`],
      [[0, 0, 3]],
      `HIT${'c'.repeat(20)}${'d'.repeat(12)}`,
    ],
    ['units, not code points', [`x${'𠀀'.repeat(12)}HIT`], [[0, 25, 28]], `${'𠀀'.repeat(12)}HIT`],
  ])('%s', (_, texts, triples, expected) => {
    expect(snippet(texts, triples)).toBe(expected)
  })
})

describe('the status text', () => {
  const done = {
    query: 'needle',
    searching: false,
    pagesSearched: 10,
    pageCount: 10,
    hitCount: 0,
    current: 0,
    failedPages: 0,
    searchablePages: 10,
  }

  it.each([
    ['searching', { searching: true, pagesSearched: 4 }, '检索 4/10 页', 'Searching 4/10'],
    ['searching, even with hits', { searching: true, pagesSearched: 7, hitCount: 3 }, '检索 7/10 页', 'Searching 7/10'],
    ['a blank query', { query: '  ' }, '输入关键词开始查找', 'Type to search'],
    ['hits on a document all searchable', { hitCount: 2 }, '第 1 / 2 处', 'Match 1 of 2'],
    [
      'the last hit current, 3 of 10 searchable',
      { hitCount: 2, current: 1, searchablePages: 3 },
      '第 2 / 2 处 · 可检索 3/10 页',
      'Match 2 of 2 · Searchable pages: 3/10',
    ],
    [
      'no hits, a page failed',
      { failedPages: 1, searchablePages: 9 },
      '未找到匹配，部分页面无法读取 · 可检索 9/10 页',
      'No match; some pages could not be read · Searchable pages: 9/10',
    ],
    [
      'no hits, every page failed',
      { failedPages: 10, searchablePages: 0 },
      '未找到匹配，部分页面无法读取 · 可检索 0/10 页',
      'No match; some pages could not be read · Searchable pages: 0/10',
    ],
    [
      'no hits, 3 of 10 searchable',
      { searchablePages: 3 },
      '未找到匹配文字 · 可检索 3/10 页',
      'No matches · Searchable pages: 3/10',
    ],
    [
      'no hits, 9 of 10 searchable',
      { searchablePages: 9 },
      '未找到匹配文字 · 可检索 9/10 页',
      'No matches · Searchable pages: 9/10',
    ],
    ['no hits, every page searchable', {}, '未找到匹配文字', 'No matches'],
    [
      'no page with text',
      { searchablePages: 0 },
      '没有可检索文字，可能是扫描件',
      'No searchable text. This may be a scan.',
    ],
  ])('%s', (_, change, chinese, english) => {
    expect(searchStatus({ ...done, ...change }, 'zh')).toBe(chinese)
    expect(searchStatus({ ...done, ...change }, 'en')).toBe(english)
  })
})

describe('groups of thirty hits', () => {
  it.each([
    [0, 0],
    [29, 0],
    [30, 1],
    [59, 1],
    [60, 2],
    [64, 2],
  ])('hit %i lies in group %i', (hit, group) => {
    expect(groupOf(hit)).toBe(group)
  })

  it.each([
    [0, 65, [0, 30], false, true],
    [1, 65, [30, 60], true, true],
    [2, 65, [60, 65], true, false],
    [0, 30, [0, 30], false, false],
    [0, 31, [0, 30], false, true],
    [1, 60, [30, 60], true, false],
    [1, 61, [30, 60], true, true],
    [0, 0, [0, 0], false, false],
  ])('group %i of %i hits spans %j, previous %s, next %s', (group, count, span, previous, next) => {
    expect(groupSpan(group, count)).toEqual(span)
    expect(hasPreviousGroup(group)).toBe(previous)
    expect(hasNextGroup(group, count)).toBe(next)
  })
})
