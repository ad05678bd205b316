// The reader's personal marks: the marks given the reader's own viewport and
// page surfaces, place, back stack, reveal and side panel.
import { useMarks } from '../marks/useMarks.js'

// `parts`: the reader's { viewport, pages, place, backStack, reveal,
// sidePanel, marksList, reportError }, with `pages` and `marksList` refs to
// the page stack and to the marks list while it is shown; `remembered`: the
// view memory's { draft }, if any.
export function useReaderMarks(state, parts, remembered) {
  const { viewport, pages, place, backStack, reveal, sidePanel, marksList, reportError } = parts
  return useMarks(
    {
      doc: state.doc,
      viewport: () => viewport.value,
      surfaces: () => pages.value?.surfaces() ?? [],
      currentPage: () => state.current.value,
      capture: place.capture,
      restorePosition: place.restorePosition,
      goToPage: place.goToPage,
      pushBack: backStack.pushBack,
      setMarkReveal: reveal.setMarkReveal,
      revealPending: reveal.revealPending,
      openMarksPanel: () => sidePanel.select('marks'),
      focusEditor: () => marksList.value?.focusEditor(),
      alive: () => !state.ended,
      reportError,
    },
    remembered,
  )
}
