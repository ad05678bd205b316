// One run of the search benchmark in the browser, chosen by the query:
// `viewer` ("ours" or "pdfjs"), `file` (URL of the PDF), `size` (its bytes),
// `text` (what to search for). `window.bench.ready` settles once the document
// is open and its first page drawn; `window.bench.search()` then searches the
// whole document and resolves with the time it took and what it found.
import { effectScope } from 'vue'
import { openPdfDocument } from '../../ui/viewer/loading/documents.js'
import { useSearch } from '../../ui/viewer/search/useSearch.js'
import { frames, httpHost, mountPdfViewer, mountReader, sleep } from './viewers.js'

const query = new URLSearchParams(location.search)
const file = query.get('file')
const size = Number(query.get('size'))
const text = query.get('text')

// Both viewers get their document from our loader, so that the figures differ
// by the viewer and its search only, not by how the file is read.
const openDocument = () =>
  openPdfDocument(file, () => Promise.reject(new Error('no password')), { host: httpHost(file, size, { bytes: 0 }) })

async function openOurs() {
  const doc = await openDocument()
  const mounted = mountReader(doc)
  // Our surfaces build their text layer once the canvas is drawn.
  while (!(document.querySelector('.pdf-page[data-page="1"] .textLayer')?.childElementCount > 0)) await frames(1)
  const search = searchOf(mounted, doc)
  return () => searchThroughReader(search, doc.pdf.numPages)
}

// Our search as the Reader would run it. Until the Reader carries its search,
// this is the search engine on the Reader's inputs: its document, current
// page, back stack and paging; the pages that carry a surface stand for its
// visible set (in the continuous layout the boxes are the pages in order),
// and the text layer's reveal and the status bar's text flags, which the
// Reader does not have yet, do nothing.
function searchOf({ reader, position, viewport }, doc) {
  const boxes = viewport().querySelector('.pages-stack').children
  return effectScope().run(() =>
    useSearch({
      pdf: doc.pdf,
      currentPage: () => position().page,
      isVisible: (page) => Boolean(boxes[page - 1]?.querySelector('.page-surface')),
      alive: () => true,
      pushBack: reader().pushBack,
      goToPage: reader().goToPage,
      setMatchReveal: () => {},
      revealPending: () => {},
      recordPageText: () => {},
      focusField: () => {},
      closeResults: () => {},
    }),
  )
}

// Searches the whole document at once, as the Reader does when it searches
// again at mount (typing waits 180 ms first), and resolves with the number
// of hits of each page.
async function searchThroughReader(search, pageCount) {
  search.query.value = text
  await search.runSearch()
  const perPage = new Array(pageCount).fill(0)
  for (const hit of search.hits.value) perPage[hit.page - 1] += 1
  return perPage
}

// The find controller asks its link service for the current page, which asks
// the viewer: it does not run without a PDFViewer. It gets one as pdf.js's
// viewer application has it, in view and fitting the page like our reader;
// a hidden one would draw nothing, and the figure before the search is taken
// with the first page drawn in both viewers.
async function openPdfjs() {
  const doc = await openDocument()
  const pdf = doc.pdf
  const { eventBus, findController } = await mountPdfViewer(pdf, { findController: true })
  await new Promise((resolve) => {
    const drawn = new Set()
    const note =
      (what) =>
      ({ pageNumber }) => {
        if (pageNumber === 1) drawn.add(what)
        if (drawn.size === 2) resolve()
      }
    eventBus.on('pagerendered', note('canvas'))
    eventBus.on('textlayerrendered', note('text'))
  })
  return () => searchWithFindController(eventBus, findController, pdf.numPages)
}

// What pdf.js's find bar sends when Enter is pressed in it: a changed query
// is searched at once (typing waits 250 ms first). All hits are highlighted,
// as our reader paints every hit of the pages it shows.
//
// With its default options the find controller announces no end of a search:
// it reports the match count after each page that has hits and its state when
// the first hit is selected, and says nothing after the last page when that
// page has none. The end is therefore read from its own work list: it reads
// the pages' texts one after the other, each with a promise, and matches each
// page in a callback on that promise, attached before ours; once the last
// page's promise has settled and our callback runs, every page is matched.
async function searchWithFindController(eventBus, findController, pageCount) {
  eventBus.dispatch('find', {
    source: null,
    type: 'again',
    query: text,
    caseSensitive: false,
    entireWord: false,
    highlightAll: true,
    findPrevious: false,
    matchDiacritics: false,
  })
  // The controller lists its work once it has the document.
  await findController._firstPageCapability.promise
  await Promise.all(findController._extractTextPromises)
  const perPage = findController.pageMatches
  if (perPage.length !== pageCount || perPage.some((matches) => !matches)) throw new Error('find controller not done')
  return perPage.map((matches) => matches.length)
}

async function open() {
  const search = query.get('viewer') === 'pdfjs' ? await openPdfjs() : await openOurs()
  // Later work of the first draw (the worker's caches, collected garbage)
  // settles before the figure taken just before the search.
  await sleep(300)
  globalThis.gc?.()
  await sleep(300)
  return search
}

const opened = open()
window.bench = {
  ready: opened.then(() => true),
  async search() {
    const run = await opened
    const started = performance.now()
    const hitsPerPage = await run()
    const ms = performance.now() - started
    const pages = hitsPerPage.flatMap((count, index) => (count > 0 ? [index + 1] : []))
    return { ms, pageCount: hitsPerPage.length, hits: hitsPerPage.reduce((sum, count) => sum + count, 0), pages }
  },
}
