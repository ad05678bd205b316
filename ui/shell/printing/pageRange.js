// The pages that the print dialog's choice names, ascending and each once.
// A custom text is pieces split at "," or "，": one whole number n (read as
// n-n) or two joined by "-", blanks allowed around them. One piece that is
// not such, or that leaves 1 ≤ first ≤ last ≤ total, makes the whole choice
// empty: printing part of what was asked for would surprise more than a
// refusal.
const piecePattern = /^\s*(\d+)\s*(?:-\s*(\d+)\s*)?$/

export function rangePages(text, total) {
  const pages = new Set()
  for (const piece of text.split(/[,，]/)) {
    const match = piecePattern.exec(piece)
    if (!match) return []
    const first = Number(match[1])
    const last = match[2] === undefined ? first : Number(match[2])
    if (first < 1 || first > last || last > total) return []
    for (let page = first; page <= last; page += 1) pages.add(page)
  }
  return [...pages].sort((a, b) => a - b)
}

// `choice`: "current", "all" or "custom".
export function chosenPages(choice, text, current, total) {
  if (choice === 'all') return Array.from({ length: total }, (_, index) => index + 1)
  if (choice === 'custom') return rangePages(text, total)
  return [current]
}
