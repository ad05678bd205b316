// The line of context that the results list shows for a hit: a little of
// the text before the match, the match itself, a little after. Lengths are
// in UTF-16 code units, as pdf.js hands out its strings.
const BEFORE = 24
const AFTER = 32

// `items`: the page's text items; `match`: the pieces of one match.
export function hitSnippet(items, match) {
  const first = match[0]
  const last = match[match.length - 1]
  const textOf = (index) => items[index]?.str ?? ''
  const before = textOf(first.item - 1) + textOf(first.item).slice(0, first.start)
  const middle = match.map((piece) => textOf(piece.item).slice(piece.start, piece.end)).join('')
  const after = textOf(last.item).slice(last.end) + textOf(last.item + 1)
  return before.slice(-BEFORE) + middle + after.slice(0, AFTER)
}
