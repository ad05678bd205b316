// How densely a page's canvas is drawn: sharp on high-density displays, but
// never denser than twice the CSS resolution and never more than about twelve
// million pixels, which bounds a canvas's memory at any zoom.
export const PIXEL_BUDGET = 12_000_000
export const MAX_DENSITY = 2
// Thumbnails are drawn this many CSS pixels wide, whatever the page's size.
export const THUMBNAIL_WIDTH = 112

export function outputScale(width, height, devicePixelRatio) {
  const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1
  return Math.min(ratio, MAX_DENSITY, Math.sqrt(PIXEL_BUDGET / (width * height)))
}

// The canvas's backing size and the transform handed to pdf.js (none at 1).
export function canvasLayout(width, height, devicePixelRatio) {
  const scale = outputScale(width, height, devicePixelRatio)
  return {
    scale,
    pixels: [Math.floor(width * scale), Math.floor(height * scale)],
    transform: scale === 1 ? undefined : [scale, 0, 0, scale, 0, 0],
  }
}

// Sizes `canvas` to draw pdf.js's viewport `view` on this display, and gives
// the arguments of pdf.js's render for it: page surfaces and pages drawn ahead
// size their canvases alike, so that one's drawing fits the other's canvas.
export function canvasDrawing(canvas, view) {
  const layout = canvasLayout(view.width, view.height, window.devicePixelRatio)
  canvas.width = layout.pixels[0]
  canvas.height = layout.pixels[1]
  return { canvas, viewport: view, ...(layout.transform && { transform: layout.transform }) }
}

// Gives a canvas's backing store back at once instead of at its collection.
export function releaseCanvas(canvas) {
  canvas.width = 0
  canvas.height = 0
}
