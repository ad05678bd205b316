// Which pages are within reach of the view: the page boxes within 220 px
// above and below the viewport, and, while the side panel shows them, the
// thumbnails near the panel's visible part (the thumbnail list keeps its own
// observer, rooted at the panel). Both are rebuilt together whenever the
// layout or the panel changes.
import { useObservedSet } from '../panel/useObservedSet.js'

const PAGE_MARGIN = '220px 0px'

// `viewport`: a ref to the scrolling viewport; `boxes()`: the page boxes as
// drawn now; `thumbnails`: a ref to the thumbnail list, empty while it is not shown.
export function usePageObservers(viewport, boxes, thumbnails) {
  const pages = useObservedSet(viewport, boxes, {
    keyOf: (element) => Number(element.dataset.page),
    margin: PAGE_MARGIN,
    initial: [1],
  })

  // Resolves once the view has been updated and the observers are watching it.
  async function observePages() {
    await Promise.all([pages.observe(), thumbnails.value?.observe()])
  }

  // The page boxes built have changed: the new ones are watched too.
  const syncPages = () => pages.sync()

  function disconnect() {
    pages.disconnect()
    thumbnails.value?.disconnect()
  }

  return { visible: pages.visible, observePages, syncPages, disconnect }
}
