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
