// Pages drawn ahead of the view (aheadDrawing.js): once the reader is ready,
// the rows just beyond those whose pages carry surfaces are drawn while the
// view is still, so that the next page or a jump to a page nearby is shown at
// once. What is drawn follows the view, the layout, the zoom and the rotation;
// pages that are no longer next to the view are not drawn, or dropped.
import { watch } from 'vue'
import { createAheadDrawing } from '../surface/aheadDrawing.js'
import { carriesSurface, pagesAhead, pagesPerRow } from './pages.js'

// Drawing ahead waits until the view has been still this long: while the user
// scrolls, even slowly, the pages next to the view are passed by before anyone
// looks at them, and each drawing of one costs its reading and its canvas.
export const AHEAD_STILL_MS = 500

// `built`: the boxes the stack builds; `visible`: the visible set;
// `sinceScroll()`: how long ago the view last scrolled, in ms.
export function useDrawAhead(state, { built, visible, sinceScroll }) {
  const { current, mode, scale, rotation } = state
  const ahead = createAheadDrawing({ quiet: () => sinceScroll() >= AHEAD_STILL_MS })
  let started = false

  function follow() {
    if (!started || state.ended) return
    const carried = built.value.map(({ page }) => page).filter((page) => carriesSurface(page, current.value, visible))
    const look = { pdf: state.doc.pdf, scale: scale.value, rotation: rotation.value }
    ahead.want(pagesAhead(carried, state.pageCount, pagesPerRow(mode.value)), look, carried)
  }

  watch([built, () => [...visible], current, mode, scale, rotation], follow)

  return {
    ahead,
    // From the moment the reader is ready: before, the first page has the worker to itself.
    start() {
      started = true
      follow()
    },
    end: () => ahead.end(),
  }
}
