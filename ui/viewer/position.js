// The reading position: where a reader stands in a document and how it shows
// it. Stored positions come from anywhere (old versions, other documents), so
// every use goes through `normalizePosition` first.

export const MIN_SCALE = 0.25
export const MAX_SCALE = 3

const modes = ['continuous', 'single', 'double']
const themes = ['white', 'warm', 'dark']
const fits = ['page', 'width', '']
const rotations = [0, 90, 180, 270]

function number(value, fallback, low, high) {
  return typeof value === 'number' && Number.isFinite(value) ? Math.min(high, Math.max(low, value)) : fallback
}

function oneOf(value, allowed) {
  return allowed.includes(value) ? value : allowed[0]
}

export function normalizePosition(position, pageCount) {
  const source = position && typeof position === 'object' ? position : {}
  const pages = Math.max(1, Math.floor(pageCount) || 1)
  return {
    page: Math.floor(number(source.page, 1, 1, pages)),
    offset: number(source.offset, 0, -1, 1),
    left: number(source.left, 0, 0, 1),
    mode: oneOf(source.mode, modes),
    theme: oneOf(source.theme, themes),
    fit: oneOf(source.fit, fits),
    scale: number(source.scale, 1, MIN_SCALE, MAX_SCALE),
    rotation: rotations.includes(source.rotation) ? source.rotation : 0,
  }
}
