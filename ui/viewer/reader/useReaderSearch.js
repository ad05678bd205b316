// The reader's text search: the search engine given the reader's own view,
// place, back stack, reveal, text state, search bar and side panel.
import { useSearch } from '../search/useSearch.js'

// `parts`: the reader's { place, backStack, reveal, textState,
// sidePanel } and `searchBar`, a ref to the bar while it is shown;
// `remembered`: the view memory's { query, open, hit }, if any.
export function useReaderSearch(state, parts, remembered) {
  const { place, backStack, reveal, textState, sidePanel, searchBar } = parts
  return useSearch(
    {
      pageCount: state.doc.pdf.numPages,
      openCopy: state.doc.openCopy,
      currentPage: () => state.current.value,
      alive: () => !state.ended,
      pushBack: backStack.pushBack,
      goToPage: place.goToPage,
      setMatchReveal: reveal.setMatchReveal,
      revealPending: reveal.revealPending,
      recordPageText: textState.record,
      focusField: () => searchBar.value?.focus(),
      closeResults: () => sidePanel.closeIfShown('results'),
    },
    remembered,
  )
}
