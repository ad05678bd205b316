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

// The page texts of work that reads every page once (the search, the Word
// precheck), from copies of the document that it ends as it goes. pdf.js
// keeps what it has parsed of every page a document has read (the page, its
// objects) until that document ends: about 15 KB a page, 350 MiB for 25,000
// pages of a file of a few megabytes. Read from the reader's own document,
// such work on a long file would leave all of that behind for as long as the
// file is open.

// Pages that one copy reads, which bounds what such work holds at once to
// about 75 MiB. Each copy has a worker of its own, so that ending it gives
// back everything its worker made, garbage included, at once. Opening a copy
// parses the file's cross-reference table, and its worker starts cold: the
// next copy opens while the one before is halfway through its pages, and
// copies of 2000 pages took a third longer than one document in the
// program's window (bench/viewer/search_window.mjs), where 5000 cost nothing.
export const PAGES_PER_COPY = 5000

// `openCopy()` resolves with a copy of the document: { promise (of the pdf.js
// document), destroy() }. Pages are to be read in order from 1 to
// `pageCount`. Returns `open()`, which starts opening the first copy before
// the first page is asked for; `read(pageNumber)`, which resolves with that
// page's text as `extractPageText` gives it, less the page; and `end()`,
// which ends every copy once the reads it has on their way have settled.
export function pageTextReader(openCopy, pageCount, { pagesPerCopy = PAGES_PER_COPY } = {}) {
  // Copy number → copy; the copy of page p is floor((p − 1) / pagesPerCopy).
  const copies = new Map()

  const destroy = (copy) => copy.task.then((opened) => opened.destroy()).catch(() => {})

  function copyOf(index) {
    if (!copies.has(index)) {
      const task = openCopy()
      const pdf = task.then((opening) => opening.promise)
      // A copy ended before any page was asked of it fails its opening unheard.
      pdf.catch(() => {})
      copies.set(index, { task, pdf, pending: 0, retired: false })
    }
    return copies.get(index)
  }

  function retire(index) {
    const copy = copies.get(index)
    if (!copy) return
    copies.delete(index)
    copy.retired = true
    if (copy.pending === 0) destroy(copy)
  }

  async function read(pageNumber) {
    const index = Math.floor((pageNumber - 1) / pagesPerCopy)
    const first = index * pagesPerCopy + 1
    if (pageNumber === first) retire(index - 1)
    const copy = copyOf(index)
    if (pageNumber === first + Math.floor(pagesPerCopy / 2) && first + pagesPerCopy <= pageCount) copyOf(index + 1)
    copy.pending += 1
    try {
      // The page goes with its copy.
      const { items, hasText, rotated } = await extractPageText(await copy.pdf, pageNumber)
      return { items, hasText, rotated }
    } finally {
      copy.pending -= 1
      if (copy.retired && copy.pending === 0) destroy(copy)
    }
  }

  function end() {
    for (const index of [...copies.keys()]) retire(index)
  }

  return { open: () => void copyOf(0), read, end }
}
