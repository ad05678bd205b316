// Texts made from numbers, formatted for the interface language.

const units = ['B', 'KB', 'MB', 'GB']

export function byteSizeText(bytes, lang) {
  let value = bytes
  let unit = 0
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024
    unit += 1
  }
  return `${new Intl.NumberFormat(lang, { maximumFractionDigits: 2 }).format(value)} ${units[unit]}`
}

// Ascending page numbers with runs folded: 1, 2, 3, 5, 8, 9 → "1–3, 5, 8–9".
export function pageListText(pages) {
  const sorted = [...pages].sort((a, b) => a - b)
  const pieces = []
  for (let i = 0; i < sorted.length; i += 1) {
    const first = sorted[i]
    while (i + 1 < sorted.length && sorted[i + 1] === sorted[i] + 1) i += 1
    pieces.push(first === sorted[i] ? String(first) : `${first}–${sorted[i]}`)
  }
  return pieces.join(', ')
}

// How much of the file a compression saved, as a percentage text; empty
// without both sizes or with nothing to compare against.
export function savingText(before, after, lang) {
  if (before == null || after == null || before === 0) return ''
  const saved = (1 - after / before) * 100
  if (saved > 0 && saved < 0.1) return '<0.1%'
  return `${new Intl.NumberFormat(lang, { maximumFractionDigits: 1 }).format(saved)}%`
}

export function progressPercent(completed, total) {
  return total > 0 ? Math.round((completed / total) * 100) : 0
}
