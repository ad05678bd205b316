// One run of the search benchmark in the browser, chosen by the query:
// `viewer` ("ours" or "pdfjs"), `file` (URL of the PDF), `size` (its bytes),
// `text` (what to search for). `window.bench.ready` settles once the document
// is open and its first page drawn; `window.bench.search()` then searches the
// whole document and resolves with the time it took and what it found.
import { openPdfDocument } from '../../ui/viewer/loading/documents.js'
import { QUERY_DELAY_MS } from '../../ui/viewer/search/useSearch.js'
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
  mountReader(doc)
  // Our surfaces build their text layer once the canvas is drawn.
  while (!(document.querySelector('.pdf-page[data-page="1"] .textLayer')?.childElementCount > 0)) await frames(1)
  return () => searchThroughReader(doc.pdf.numPages)
}

// The search bar's status while a search runs, and before a query is typed.
const SEARCHING = /^(检索|Searching)/
const NO_QUERY = /^(输入关键词开始查找|Type to search)$/

// Resolves once the search bar's status tells the end of a search.
function searchEnded(status) {
  return new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      const shown = status.textContent.trim()
      if (SEARCHING.test(shown) || NO_QUERY.test(shown)) return
      observer.disconnect()
      resolve()
    })
    observer.observe(status, { childList: true, characterData: true, subtree: true })
  })
}

// Our search as a user starts it: the find button opens the search bar and
// the query is typed into its field. The reader starts the search once
// typing has paused for QUERY_DELAY_MS, which the figure leaves out, as it
// leaves out pdf.js's own pause. Resolves with the time from the start of the
// search to its end and the number of hits of each page, read from the
// results list (its first group of 30 is enough for the few hits here).
async function searchThroughReader(pageCount) {
  document.querySelector('.find-button').click()
  while (!document.querySelector('.search-field')) await frames(1)
  const field = document.querySelector('.search-field')
  const ended = searchEnded(document.querySelector('.search-status'))
  const typed = performance.now()
  field.value = text
  field.dispatchEvent(new Event('input'))
  await ended
  const ms = performance.now() - typed - QUERY_DELAY_MS
  const perPage = new Array(pageCount).fill(0)
  if (!document.querySelector('.search-results-toggle').disabled) {
    document.querySelector('.search-results-toggle').click()
    while (!document.querySelector('.result-entry')) await frames(1)
    for (const entry of document.querySelectorAll('.result-entry strong')) {
      perPage[Number(/\d+/.exec(entry.textContent)[0]) - 1] += 1
    }
  }
  return { ms, perPage }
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
  const started = performance.now()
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
  return { ms: performance.now() - started, perPage: perPage.map((matches) => matches.length) }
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
    const { ms, perPage: hitsPerPage } = await run()
    const pages = hitsPerPage.flatMap((count, index) => (count > 0 ? [index + 1] : []))
    return { ms, pageCount: hitsPerPage.length, hits: hitsPerPage.reduce((sum, count) => sum + count, 0), pages }
  },
}
