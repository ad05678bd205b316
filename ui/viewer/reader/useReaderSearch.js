// The reader's text search: the search engine given the reader's own view,
// place, back stack, reveal, text state, search bar and side panel.
import { useSearch } from '../search/useSearch.js'

// `parts`: the reader's { visible, place, backStack, reveal, textState,
// sidePanel } and `searchBar`, a ref to the bar while it is shown;
// `remembered`: the view memory's { query, open, hit }, if any.
export function useReaderSearch(state, parts, remembered) {
  const { visible, place, backStack, reveal, textState, sidePanel, searchBar } = parts
  return useSearch(
    {
      pdf: state.doc.pdf,
      currentPage: () => state.current.value,
      isVisible: (page) => visible.has(page),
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
