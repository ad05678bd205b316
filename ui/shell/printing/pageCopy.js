// The current page onto the system clipboard as a PNG image.
import { renderPageImage } from '../../viewer/pageImage.js'
import { textPair } from '../../common/i18n.js'
import { copyAllowed } from './pagePermissions.js'

export const copyRefused = textPair('此 PDF 不允许复制内容。', 'Copying is restricted for this PDF.')
export const clipboardMissing = textPair(
  '系统剪贴板不可用，请使用“导出当前页”。',
  'Clipboard unavailable. Use Export current page.',
)

async function pageImage(pdf, pageNumber) {
  if (!copyAllowed(await pdf.getPermissions())) throw copyRefused
  return renderPageImage(pdf, pageNumber, 'display')
}

// The write starts at once with the image still pending, so that it begins
// while the user's click still counts as its cause; a browser refuses a
// write that starts only after a long render. A failed image is the failure
// to report, whatever the write then says.
export async function copyPageImage(pdf, pageNumber) {
  if (typeof navigator.clipboard?.write !== 'function' || typeof ClipboardItem !== 'function') throw clipboardMissing
  const image = pageImage(pdf, pageNumber)
  const written = navigator.clipboard.write([new ClipboardItem({ 'image/png': image.then(({ blob }) => blob) })])
  const [drawn, write] = await Promise.allSettled([image, written])
  if (drawn.status === 'rejected') throw drawn.reason
  if (write.status === 'rejected') throw write.reason
}
