// Finding a query in the text of one page. The items of a page are joined
// into one text the way a reader sees it, matched with one regular
// expression, and every match is cut back into pieces of the items it
// touches, so that the page surface can paint it into its text layer.
//
// Items: pdf.js text items that carry a string (`str`, `hasEOL`), numbered
// from 0 as the text layer numbers its runs. A piece is { item, start, end }
// in UTF-16 offsets of the item's `str`, end exclusive; a match is the list of
// its pieces in text order.

// Chinese and Japanese do not part words with spaces, so a line break inside
// such a run is no word break. The test takes whole code points, so that
// characters beyond the Basic Multilingual Plane count as well. It looks at
// one code point at a time: V8 (Chromium 156) misses astral characters in a
// character class anchored with "$" alone, as in /[\p{Script=Han}]$/u.
const cjkCharacter = /^[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}]$/u
// The last two code units hold the last code point whole.
const lastCodePoint = (text) => [...text.slice(-2)].pop() ?? ''
const firstCodePoint = (text) => [...text.slice(0, 2)][0] ?? ''
const joinsWithoutBlank = (before, after) =>
  cjkCharacter.test(lastCodePoint(before)) && cjkCharacter.test(firstCodePoint(after))

// The page's text as one string, and where each non-empty item lies in it
// ({ item, start, end }). Items on one line meet without a separator; a line
// end becomes one blank, which belongs to no item.
export function joinItems(items) {
  let text = ''
  let lineEnded = false
  const spans = []
  items.forEach((item, index) => {
    const { str } = item
    if (str !== '') {
      if (lineEnded && !joinsWithoutBlank(text, str)) text += ' '
      spans.push({ item: index, start: text.length, end: text.length + str.length })
      text += str
      lineEnded = false
    }
    if (item.hasEOL) lineEnded = true
  })
  return { text, spans }
}

const special = /[.*+?^$(){}|[\]\\]/g

// The query as a pattern: literal characters, any run of white space
// standing for one or more white-space characters of the text. Null for a
// query that is blank.
export function queryPattern(query) {
  const trimmed = query.trim()
  if (trimmed === '') return null
  const source = trimmed
    .split(/\s+/)
    .map((word) => word.replace(special, '\\$&'))
    .join('\\s+')
  return new RegExp(source, 'giu')
}

// The page's matches for `query`, in text order; none for a blank query.
export function findTextMatches(items, query) {
  const pattern = queryPattern(query)
  if (!pattern) return []
  const { text, spans } = joinItems(items)
  const matches = []
  let next = 0
  for (const found of text.matchAll(pattern)) {
    const begin = found.index
    const end = begin + found[0].length
    while (next < spans.length && spans[next].end <= begin) next += 1
    const pieces = []
    for (let index = next; index < spans.length && spans[index].start < end; index += 1) {
      const span = spans[index]
      pieces.push({
        item: span.item,
        start: Math.max(0, begin - span.start),
        end: Math.min(end, span.end) - span.start,
      })
    }
    if (pieces.length > 0) matches.push(pieces)
  }
  return matches
}
