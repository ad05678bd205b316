// Following the current page while the user scrolls: at most once per
// animation frame, the page nearest to a probe line just below the viewport's
// top becomes current, and the position is reported.
import { SCROLL_SETTLE_MS } from '../surface/renderTurns.js'
import { pagesPerRow } from './pages.js'
import { pageAtProbe } from './tracking.js'

// The probe line for the current page lies this far below the viewport's top.
const PROBE_DEPTH = 32

// `reportPosition()`: the reading place's report.
export function useTracking(state, dom, reportPosition) {
  const { current, pageField, mode } = state
  let trackingFrame = 0
  let lastScroll = -Infinity

  function trackCurrentPage() {
    if (!state.ready || state.ended) return
    if (mode.value !== 'single') {
      // The laid-out boxes' places, whether the stack has built them or not.
      const { count } = dom.geometry()
      if (!count) return
      const view = dom.viewport.value
      const box = view.getBoundingClientRect()
      const atEnd = view.scrollTop + view.clientHeight >= view.scrollHeight - 1
      const page = pageAtProbe({
        count,
        perRow: pagesPerRow(mode.value),
        rectOf: dom.screenRects(),
        probe: box.top + PROBE_DEPTH,
        current: current.value,
        endBottom: atEnd ? box.bottom : undefined,
      })
      current.value = page
      pageField.value = page
    }
    reportPosition()
  }

  // How long ago the view last scrolled, in ms.
  const sinceScroll = () => performance.now() - lastScroll
  // Surfaces made while this holds wait before drawing (PdfPage).
  const scrolling = () => sinceScroll() < SCROLL_SETTLE_MS

  function onScroll() {
    lastScroll = performance.now()
    if (!state.ready || trackingFrame) return
    trackingFrame = requestAnimationFrame(() => {
      trackingFrame = 0
      trackCurrentPage()
    })
  }

  return { trackCurrentPage, scrolling, sinceScroll, onScroll, cancel: () => cancelAnimationFrame(trackingFrame) }
}
