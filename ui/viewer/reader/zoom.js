// Zoom steps and the fitted scales.
import { MAX_SCALE, MIN_SCALE } from '../position.js'

// The stack's padding (24 px above and below, 32 px left and right) and the gap
// between the two pages of a row, as the reader's style sheet lays them out.
export const STACK_PADDING_X = 64
export const STACK_PADDING_Y = 48
export const PAGE_GAP = 20

export function clampScale(scale) {
  return Math.min(MAX_SCALE, Math.max(MIN_SCALE, scale))
}

// One zoom step lands on whole percents, so a fitted 1.2345 goes to 1.33.
export function steppedScale(scale, delta) {
  return clampScale(Math.round((scale + delta) * 100) / 100)
}

// `viewport`: inner [width, height] in CSS pixels; `page`: [width, height] in
// points at scale 1; `perRow`: 2 for two pages side by side, else 1.
export function fitScale(fit, [width, height], [pageWidth, pageHeight], perRow = 1) {
  const widthScale = (width - STACK_PADDING_X - (perRow - 1) * PAGE_GAP) / (pageWidth * perRow)
  const scale = fit === 'width' ? widthScale : Math.min(widthScale, (height - STACK_PADDING_Y) / pageHeight)
  return clampScale(scale)
}
