// Printing chosen pages through the browser view's own print function: each
// page becomes a PNG image on a sheet of exactly the page's size (a named
// page per sheet), and the print document with its style sheet lives only
// until the print dialog has closed.
import { renderPageImage } from '../viewer/pageImage.js'
import { offerPrintSheets } from './bridge.js'
import { textPair } from './i18n.js'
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

// Resolves when the print dialog has closed.
function printAndWait() {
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
  let withdrawSheets = () => {}
  try {
    for (const [index, page] of pages.entries()) {
      signal.throwIfAborted()
      onProgress(index + 1)
      const image = await renderPageImage(pdf, page, 'print', signal)
      const url = URL.createObjectURL(image.blob)
      urls.push(url)
      container.append(printSheet(style.sheet, page, image, await decodedImage(url)))
      sheets.push({ page, ...image })
    }
    signal.throwIfAborted()
    withdrawSheets = offerPrintSheets(sheets)
    await printAndWait()
  } finally {
    withdrawSheets()
    container.remove()
    style.remove()
    for (const url of urls) URL.revokeObjectURL(url)
  }
}
