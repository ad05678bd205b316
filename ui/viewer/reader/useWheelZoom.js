// Ctrl+wheel over the pages zooms by one step and keeps the point under the
// pointer in place; without Ctrl the wheel scrolls as usual.
import { nextTick } from 'vue'

// `zoomBy(delta)`: the layout's zoom step; `afterZoom()`: runs once the view
// has moved (the current-page tracking).
export function useWheelZoom(state, dom, { zoomBy, afterZoom }) {
  async function onWheel(event) {
    if (!event.ctrlKey) return
    event.preventDefault()
    if (!state.ready || event.deltaY === 0) return
    const anchor = event.target.closest?.('.pdf-page') ?? dom.boxOf(state.current.value)
    if (!anchor) return
    // After the zoom the anchor's box may lie outside the boxes built, so its
    // new place is read from the layout.
    const index = dom.geometry().indexOf(Number(anchor.dataset.page))
    const before = anchor.getBoundingClientRect()
    const fractionX = (event.clientX - before.left) / before.width
    const fractionY = (event.clientY - before.top) / before.height
    const previous = state.scale.value
    zoomBy(event.deltaY < 0 ? 0.1 : -0.1)
    if (state.scale.value === previous) return
    await nextTick()
    if (state.ended) return
    const after = dom.screenRects()(index)
    const viewport = dom.viewport.value
    viewport.scrollLeft += after.left + fractionX * after.width - event.clientX
    viewport.scrollTop += after.top + fractionY * after.height - event.clientY
    afterZoom()
  }

  return { onWheel }
}
