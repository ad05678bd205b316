// The text of one page as the search and the Word precheck read it: the items
// that carry a string, numbered as pdf.js's TextLayer numbers its elements, so
// that an item index found here names the same piece of the drawn text layer.

const blank = (text) => text.trim() === ''

// Vertical writing, or a baseline nearer to vertical than to horizontal.
function turnedItem(item) {
  if (item.dir === 'ttb') return true
  const [a, b] = item.transform ?? [1, 0]
  return Math.abs(b) > Math.abs(a)
}

// `pdf`: a pdf.js document; `pageNumber` from 1. The caller releases the
// page (`page.cleanup()`) when it no longer needs it; a page whose text
// cannot be read is released here, since the caller never receives it.
export async function extractPageText(pdf, pageNumber) {
  const page = await pdf.getPage(pageNumber)
  let content
  try {
    content = await page.getTextContent()
  } catch (error) {
    page.cleanup()
    throw error
  }
  const items = content.items.filter((item) => typeof item.str === 'string')
  const written = items.filter((item) => !blank(item.str))
  return {
    page,
    items,
    hasText: written.length > 0,
    rotated: page.rotate % 360 !== 0 || written.some(turnedItem),
  }
}
