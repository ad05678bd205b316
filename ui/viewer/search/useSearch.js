// The text search of one reader: the query and its delayed start, the run
// that walks the pages in order, the hits with their snippets, the matches
// handed to the page surfaces, stepping and choosing hits, and the groups of
// the results list. The reader owns the view; the search reaches it only
// through the functions it is given.
//
// useSearch(reader, remembered)
//   reader: {
//     pageCount                the document's number of pages
//     openCopy()               resolves with a copy of the document to read texts
//                              from, { promise, destroy() } (see pageText.js)
//     currentPage()            the reader's current page
//     alive()                  false once the reader has ended
//     pushBack()               put the current place on the back stack
//     goToPage(page)           make the page current and scroll to it (may return a promise)
//     setMatchReveal(on)       true: the active match becomes the pending reveal, in place
//                              of a pending mark; false: a pending match reveal is dropped
//     revealPending()          bring the pending reveal into view if it is drawn
//     recordPageText(page, hasText)  what the search learnt of a page's text
//     focusField()             put the focus in the search bar's field
//     closeResults()           close the side panel if it shows the results
//   }
//   remembered: the view memory's { query, open, hit }, or nothing.
//
// Returns the state as refs (`query` is the one to write, by the search
// bar's field), `status` (the status text of the state at this moment),
// `shownStatus` (the text for the bar, see below), `groupHits` (the results list's
// entries), `matchesOf(page)` and `activeOn(page)` (a page surface's
// `matches` and `active`), and the operations below.
import { computed, nextTick, ref, shallowReactive, shallowRef, triggerRef, watch } from 'vue'
import { pageTextReader } from '../pageText.js'
import { groupOf, groupSpan, GROUP_SIZE } from './groups.js'
import { findTextMatches } from './matching.js'
import { hitSnippet } from './snippet.js'
import { searchStatus } from './status.js'

// Typing pauses this long before a search starts, so that a word typed
// letter by letter starts one search, not one per letter.
export const QUERY_DELAY_MS = 180
// Pages read between two turns given back to the browser.
export const PAGES_PER_TURN = 8
// Pages whose text is on its way while one is matched.
export const PAGES_IN_FLIGHT = 4
// How often the bar's count of pages searched moves on while a search runs.
export const STATUS_INTERVAL_MS = 250

const nextTurn = () =>
  new Promise((resolve) => {
    setTimeout(resolve, 0)
  })

export function useSearch(reader, remembered) {
  const { pageCount } = reader

  const query = ref(remembered?.query ?? '')
  const open = ref(remembered?.open ?? false)
  const searching = ref(false)
  const pagesSearched = ref(0)
  // Hits are appended page by page; the list is replaced only when emptied.
  const hits = shallowRef([])
  const current = ref(0)
  const group = ref(groupOf(remembered?.hit ?? 0))
  // Page number → that page's matches; each surface depends on its own page only.
  const matches = shallowReactive(new Map())
  const searchablePages = ref(0)
  const failedPages = ref(0)
  // Every run, query change, close and stop moves this on; a run that sees
  // it moved stops without a trace.
  let generation = 0
  let startTimer = 0
  // The hit index that the running search is to make current once found;
  // −1 when there is none, or the user has chosen a hit meanwhile.
  let restoring = -1
  // The page texts of the next run, whose first copy of the document opens
  // while typing pauses; null while none waits.
  let nextTexts = null

  function pageTextsForRun() {
    const texts = nextTexts ?? pageTextReader(reader.openCopy, pageCount)
    nextTexts = null
    return texts
  }

  function prepareNextRun() {
    if (nextTexts) return
    nextTexts = pageTextReader(reader.openCopy, pageCount)
    nextTexts.open()
  }

  function dropNextRun() {
    nextTexts?.end()
    nextTexts = null
  }

  // The hits that the results list shows, each with its index among all hits.
  // A new list whenever hits arrive: the hits list itself grows in place.
  const groupHits = computed(() => {
    const [first, end] = groupSpan(group.value, hits.value.length)
    return hits.value.slice(first, end).map((hit, offset) => ({ ...hit, index: first + offset }))
  })

  const status = computed(() =>
    searchStatus({
      query: query.value,
      searching: searching.value,
      pagesSearched: pagesSearched.value,
      pageCount,
      hitCount: hits.value.length,
      current: current.value,
      failedPages: failedPages.value,
      searchablePages: searchablePages.value,
    }),
  )

  // The bar's text. While a search runs its count moves on with every page,
  // hundreds of times a second; the bar then shows it at most once every
  // STATUS_INTERVAL_MS, first at once and then the count of the moment.
  // Faster, nobody reads it, and each change costs a frame: the engine
  // composes the whole window again for it, in software where there is no
  // graphics processor, taking more processor time than the search itself.
  // The live region likewise reads out no more than that. Every other text
  // shows at once, so the end of a search is never late. The watcher runs
  // once the state of a turn has settled: a change of query passes through
  // texts never meant to show.
  const shownStatus = shallowRef(status.value)
  let statusTimer = 0
  function cancelStatusUpdate() {
    clearTimeout(statusTimer)
    statusTimer = 0
  }
  function showStatus() {
    shownStatus.value = status.value
    statusTimer = setTimeout(() => {
      statusTimer = 0
      if (shownStatus.value !== status.value) showStatus()
    }, STATUS_INTERVAL_MS)
  }
  watch(status, (text) => {
    if (!searching.value) {
      cancelStatusUpdate()
      shownStatus.value = text
    } else if (!statusTimer) {
      showStatus()
    }
  })

  function cancelStart() {
    clearTimeout(startTimer)
    startTimer = 0
  }

  function clearResults() {
    hits.value = []
    matches.clear()
    current.value = 0
    pagesSearched.value = 0
    searchablePages.value = 0
    failedPages.value = 0
  }

  // Searches the whole document for the query. With `restoreIndex`, that hit
  // becomes current once it is found, and the view does not jump.
  async function runSearch(restoreIndex) {
    cancelStart()
    generation += 1
    const run = generation
    const stale = () => run !== generation || !reader.alive()
    const text = query.value.trim()
    clearResults()
    searching.value = text !== ''
    if (!searching.value) return
    const jumpToFirst = !(Number.isInteger(restoreIndex) && restoreIndex >= 0)
    restoring = jumpToFirst ? -1 : restoreIndex
    // The texts of the next PAGES_IN_FLIGHT pages are asked for before they
    // are needed, so that the worker reads on while the matching runs here
    // and has the next page at hand when it sends one. Their answers are
    // taken in page order, whichever comes first. A run that stops ends its
    // copies of the document once those answers are in.
    const texts = pageTextsForRun()
    const asked = []
    let lastAsked = 0
    const askNext = () => {
      if (lastAsked === pageCount) return
      lastAsked += 1
      asked.push(texts.read(lastAsked).catch(() => null))
    }
    for (let first = 0; first < PAGES_IN_FLIGHT; first += 1) askNext()
    try {
      for (let page = 1; page <= pageCount; page += 1) {
        const pageText = await asked.shift()
        if (stale()) return
        askNext()
        if (!pageText) {
          failedPages.value += 1
        } else {
          reader.recordPageText(page, pageText.hasText)
          if (pageText.hasText) searchablePages.value += 1
          const found = findTextMatches(pageText.items, text)
          if (found.length > 0) {
            const firstHits = hits.value.length === 0
            matches.set(page, found)
            found.forEach((match, local) =>
              hits.value.push({ page, local, snippet: hitSnippet(pageText.items, match) }),
            )
            triggerRef(hits)
            if (firstHits && jumpToFirst) {
              reader.pushBack()
              await goToHit()
            } else if (restoring >= 0 && hits.value.length > restoring) {
              current.value = restoring
              restoring = -1
            }
            if (stale()) return
          }
        }
        pagesSearched.value = page
        if (page % PAGES_PER_TURN === 0) {
          await nextTurn()
          if (stale()) return
        }
      }
    } finally {
      texts.end()
    }
    searching.value = false
  }

  // A change of the query stops the running search at once and starts a new
  // one after the pause.
  watch(
    query,
    (value) => {
      cancelStart()
      generation += 1
      clearResults()
      searching.value = value.trim() !== ''
      if (searching.value) prepareNextRun()
      else dropNextRun()
      startTimer = setTimeout(() => {
        startTimer = 0
        runSearch()
      }, QUERY_DELAY_MS)
    },
    { flush: 'sync' },
  )

  // The search a reader made again for the same document runs at mount.
  async function resume() {
    if (query.value.trim() !== '') await runSearch(remembered?.hit ?? 0)
  }

  // Shows the current hit: its page, its group in the results, and the
  // match itself once its text layer is drawn.
  async function goToHit() {
    const hit = hits.value[current.value]
    if (!hit) return
    reader.setMatchReveal(true)
    group.value = groupOf(current.value)
    if (hit.page !== reader.currentPage()) await reader.goToPage(hit.page)
    await nextTick()
    if (reader.alive()) reader.revealPending()
  }

  async function choose(index) {
    if (!Number.isInteger(index) || index < 0 || index >= hits.value.length) return
    restoring = -1
    reader.pushBack()
    current.value = index
    await goToHit()
  }

  // ±1, wrapping around at both ends.
  async function step(delta) {
    const count = hits.value.length
    if (count > 0) await choose((current.value + delta + count) % count)
  }

  // Pages the results list by one group; the current hit stays.
  function moveGroup(delta) {
    const next = group.value + delta
    if (next >= 0 && next * GROUP_SIZE < hits.value.length) group.value = next
  }

  async function openBar() {
    open.value = true
    await nextTick()
    if (reader.alive()) reader.focusField()
  }

  function close() {
    open.value = false
    query.value = ''
    // Nothing is left to search for.
    cancelStart()
    generation += 1
    searching.value = false
    reader.setMatchReveal(false)
    reader.closeResults()
  }

  // For the reader's end: no run goes on, none starts.
  function stop() {
    generation += 1
    cancelStart()
    dropNextRun()
    cancelStatusUpdate()
  }

  const remember = () => ({ query: query.value, open: open.value, hit: current.value })

  const matchesOf = (page) => matches.get(page)
  // The index in its page's matches of the current hit, or −1 off that page.
  function activeOn(page) {
    const hit = hits.value[current.value]
    return hit && hit.page === page ? hit.local : -1
  }

  return {
    query,
    open,
    searching,
    pagesSearched,
    hits,
    current,
    group,
    groupHits,
    searchablePages,
    failedPages,
    status,
    shownStatus,
    matchesOf,
    activeOn,
    runSearch,
    resume,
    goToHit,
    choose,
    step,
    moveGroup,
    openBar,
    close,
    stop,
    remember,
  }
}
