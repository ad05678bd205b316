// Printing chosen pages: each page becomes a PNG image on a sheet of exactly
// the page's size (a named page per sheet), and the print document with its
// style sheet lives only until the print dialog has closed. A plain browser
// prints the print document itself; the host prints the same sheets.
import { renderPageImage } from '../../viewer/pageImage.js'
import { cancelPrintOnHost, errorText, inHost, printOnHost } from '../../common/bridge.js'
import { textPair } from '../../common/i18n.js'
import { printAllowed } from './pagePermissions.js'

export const printRefused = textPair('此 PDF 不允许打印。', 'This PDF does not allow printing.')

async function decodedImage(url) {
  const image = new Image()
  image.alt = ''
  image.src = url
  await image.decode()
  return image
}

function printSheet(sheetStyle, page, { width, height }, image) {
  const name = `sheet${page}`
  sheetStyle.insertRule(`@page ${name} { size: ${width}pt ${height}pt; margin: 0 }`, sheetStyle.cssRules.length)
  const section = document.createElement('section')
  section.dataset.sourcePage = String(page)
  section.style.setProperty('page', name)
  section.style.width = `${width}pt`
  section.style.height = `${height}pt`
  section.append(image)
  return section
}

// The browser's own print; resolves when its dialog has closed.
function printInBrowser() {
  const { promise, resolve } = Promise.withResolvers()
  window.addEventListener('afterprint', resolve, { once: true })
  try {
    window.print()
  } catch (error) {
    window.removeEventListener('afterprint', resolve)
    throw error
  }
  return promise
}

// A host failure travels as its plain text, the form in which it is shown,
// also when it comes after a cancel. A cancel while the host prints stops the
// host's print; either way the print then ends as cancelled.
async function printWithHost(sheets, signal) {
  const cancel = () => cancelPrintOnHost().catch(() => {})
  signal.addEventListener('abort', cancel, { once: true })
  try {
    await printOnHost(sheets, signal)
  } catch (error) {
    throw error === signal.reason ? error : errorText(error)
  } finally {
    signal.removeEventListener('abort', cancel)
  }
  signal.throwIfAborted()
}

// `pages`: ascending page numbers. `onProgress(count)` hears of every page
// as it starts. Pages render one after another: only one canvas exists at a
// time, and each image is kept as its PNG until the print is over.
export async function printPages(pdf, pages, signal, onProgress) {
  if (!printAllowed(await pdf.getPermissions())) throw printRefused
  const container = document.createElement('div')
  container.id = 'print-document'
  const style = document.createElement('style')
  document.body.append(container)
  document.head.append(style)
  const urls = []
  const sheets = []
  try {
    for (const [index, page] of pages.entries()) {
      signal.throwIfAborted()
      onProgress(index + 1)
      const image = await renderPageImage(pdf, page, 'print', signal)
      const url = URL.createObjectURL(image.blob)
      urls.push(url)
      container.append(printSheet(style.sheet, page, image, await decodedImage(url)))
      sheets.push(image)
    }
    signal.throwIfAborted()
    if (inHost) await printWithHost(sheets, signal)
    else await printInBrowser()
  } finally {
    container.remove()
    style.remove()
    for (const url of urls) URL.revokeObjectURL(url)
  }
}
