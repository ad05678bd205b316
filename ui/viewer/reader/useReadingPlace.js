// Where the reader stands: the current page and the page field, going to a
// page, capturing the reading position and restoring one, and reporting it
// (`position`) after every change of page, layout, zoom, fit, theme or
// rotation once the reader is ready.
import { nextTick, toRaw, watch } from 'vue'
import { readPageContent } from '../surface/contentReading.js'
import { normalizePosition } from '../position.js'
import { coercePage } from './pages.js'

// `report(position)`: hands a captured position to the shell;
// `clearReveal()`: drops the pending reveal, which a restored place overrides.
export function useReadingPlace(state, dom, report, clearReveal) {
  const { current, pageField, mode, theme, fit, scale, rotation } = state
  // The last place measured from the page boxes; what a capture reports while
  // the boxes are being laid out anew (right after a layout change, say), so
  // that a save at that moment keeps the current page instead of the starting
  // one.
  let lastMeasured = state.start
  // The reading of the last page gone to.
  let reading = null

  // A page number being typed: the worker looks the page up meanwhile, so
  // that going there finds it at hand.
  function expectPage(target) {
    toRaw(state.doc.pdf)
      .getPage(coercePage(target, state.pageCount))
      .catch(() => {})
  }

  async function goToPage(target) {
    const page = coercePage(target, state.pageCount)
    // The worker reads the page while the view is updated and scrolled, and
    // its surface, made in that update, takes the reading over; a page drawn
    // ahead is shown from its drawing instead. Going again to the page last
    // gone to keeps its reading.
    if (reading?.page !== page && !dom.drawnAhead(page)) {
      reading?.cancel()
      reading = readPageContent(state.doc, page)
    }
    current.value = page
    pageField.value = page
    await nextTick()
    const box = dom.boxOf(page)
    const viewport = dom.viewport.value
    if (box && viewport) viewport.scrollTop += box.getBoundingClientRect().top - viewport.getBoundingClientRect().top
  }

  function capture() {
    const element = dom.viewport.value
    const box = dom.boxOf(current.value)
    const view = {
      page: current.value,
      mode: mode.value,
      theme: theme.value,
      fit: fit.value,
      scale: scale.value,
      rotation: rotation.value,
    }
    // Before the start is scrolled into place the boxes say nothing yet; the
    // user may already have paged, though, and that must not be lost.
    if (!state.ready || !element || !box) {
      const samePage = lastMeasured.page === current.value
      return { ...view, offset: samePage ? lastMeasured.offset : 0, left: samePage ? lastMeasured.left : 0 }
    }
    const bounds = element.getBoundingClientRect()
    const rect = box.getBoundingClientRect()
    lastMeasured = {
      ...view,
      offset: (bounds.top - rect.top) / (rect.height || 1),
      left: element.scrollLeft / Math.max(1, element.scrollWidth - element.clientWidth),
    }
    return lastMeasured
  }

  // Scrolls so that the viewport's top lies `offset` into the page's box.
  function scrollInto(page, offset, left) {
    const element = dom.viewport.value
    const box = dom.boxOf(page)
    if (!element || !box) return
    const rect = box.getBoundingClientRect()
    element.scrollTop += rect.top - element.getBoundingClientRect().top + offset * rect.height
    element.scrollLeft = left * (element.scrollWidth - element.clientWidth)
  }

  // Only the place is restored; zoom, layout, theme and rotation stay.
  async function restorePosition(position) {
    clearReveal()
    const target = normalizePosition(position, state.pageCount)
    await goToPage(target.page)
    if (!state.ended) scrollInto(target.page, target.offset, target.left)
  }

  // The starting place, once the boxes have their sizes. Paging while the
  // first page was still loading wins over the start.
  async function settleAtStart() {
    const { start } = state
    if (current.value !== start.page) await goToPage(current.value)
    else if (start.page !== 1 || start.offset !== 0 || start.left !== 0)
      scrollInto(start.page, start.offset, start.left)
  }

  function reportPosition() {
    if (state.ready && !state.ended) report(capture())
  }

  watch([current, mode, scale, fit, theme, rotation], async () => {
    await nextTick()
    reportPosition()
  })

  return {
    goToPage,
    expectPage,
    capture,
    restorePosition,
    settleAtStart,
    reportPosition,
    stop: () => reading?.cancel(),
  }
}
