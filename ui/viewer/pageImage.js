// One page drawn as a PNG image, for printing and for the clipboard. Pages
// render at twice their size in points; large pages are held to about ten
// million pixels so that one image never takes more memory than that.
import { textPair } from '../common/i18n.js'

const MAX_PIXELS = 10_000_000
const renderImageFailed = textPair('生成图片失败。', 'Could not render the image.')

// `width` and `height` in points at scale 1.
export function imageScale(width, height) {
  return Math.min(2, Math.sqrt(MAX_PIXELS / (width * height)))
}

function encodePng(canvas) {
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'))
}

// `intent`: "display" or "print". Resolves with { blob, width, height }, the
// size in points with the page's own rotation applied.
export async function renderPageImage(pdf, pageNumber, intent, signal) {
  signal?.throwIfAborted()
  const page = await pdf.getPage(pageNumber)
  signal?.throwIfAborted()
  const { width, height } = page.getViewport({ scale: 1 })
  const viewport = page.getViewport({ scale: imageScale(width, height) })
  const canvas = document.createElement('canvas')
  canvas.width = Math.ceil(viewport.width)
  canvas.height = Math.ceil(viewport.height)
  const task = page.render({ canvas, viewport, intent })
  const cancel = () => task.cancel()
  signal?.addEventListener('abort', cancel, { once: true })
  try {
    await task.promise
    const blob = await encodePng(canvas)
    if (!blob) throw renderImageFailed
    return { blob, width, height }
  } catch (error) {
    // A cancelled render fails as pdf.js's own exception; the caller asked
    // for the abort and knows it by its reason.
    throw signal?.aborted ? signal.reason : error
  } finally {
    signal?.removeEventListener('abort', cancel)
    canvas.width = 0
    canvas.height = 0
  }
}
