// The reading keys and the plain wheel acting on the view (moves.js says
// which does what): continuous scrolling moves the viewport itself, so the
// keys work whatever node the engine last scrolled from; the single and
// two-page layouts scroll through the current page or row and turn at its
// edges.
import { PAGE_GAP } from './usePageBoxes.js'
import { LINE_STEP, nextGesture, pagedScroll, turnTarget, turnsPages, viewStep, wheelAction } from './moves.js'
import { pagesPerRow } from './pages.js'

// `place`: the reading place (goToPage).
export function usePaging(state, dom, place) {
  const { current, mode } = state
  let gesture = null

  // The view's inner rectangle on screen, without scrollbars.
  function viewRect(element) {
    const bounds = element.getBoundingClientRect()
    const top = bounds.top + element.clientTop
    const left = bounds.left + element.clientLeft
    return { top, left, bottom: top + element.clientHeight, right: left + element.clientWidth }
  }

  // The current page's row (its page alone in single layouts) on screen.
  function currentRow() {
    const shape = dom.geometry()
    const index = shape.indexOf(current.value)
    if (index < 0) return null
    const perRow = pagesPerRow(mode.value)
    const first = index - (index % perRow)
    const rectOf = dom.screenRects()
    const rects = []
    for (let each = first; each < Math.min(shape.count, first + perRow); each += 1) rects.push(rectOf(each))
    return {
      top: Math.min(...rects.map((rect) => rect.top)),
      bottom: Math.max(...rects.map((rect) => rect.bottom)),
      left: Math.min(...rects.map((rect) => rect.left)),
      right: Math.max(...rects.map((rect) => rect.right)),
    }
  }

  // How far the current row reaches beyond the view along `axis` in `direction`.
  function roomBeyond(axis, direction) {
    const element = dom.viewport.value
    const row = currentRow()
    if (!element || !row) return 0
    const view = viewRect(element)
    if (axis === 'y') return direction > 0 ? row.bottom - view.bottom : view.top - row.top
    return direction > 0 ? row.right - view.right : view.left - row.left
  }

  // Back to the previous row by scrolling shows that row's end, as if the
  // scroll had gone on; forward, the next row shows from its top.
  async function turn(direction, { showEnd = false } = {}) {
    const target = turnTarget(current.value, direction, mode.value, state.pageCount)
    if (target === current.value) return
    await place.goToPage(target)
    const element = dom.viewport.value
    if (!showEnd || state.ended || !element) return
    const row = currentRow()
    const view = viewRect(element)
    if (row && row.bottom > view.bottom) element.scrollTop += row.bottom - view.bottom + PAGE_GAP
  }

  function scrollBy(element, axis, distance) {
    if (axis === 'y') element.scrollTop += distance
    else element.scrollLeft += distance
  }

  // A move of moves.js: `keyMove`'s answer.
  function move({ kind, axis, amount, direction, to }) {
    const element = dom.viewport.value
    if (kind === 'turn') return turn(direction)
    if (kind === 'end') return place.goToPage(to === 'first' ? 1 : state.pageCount)
    if (!element) return undefined
    const extent = axis === 'y' ? element.clientHeight : element.clientWidth
    const step = amount === 'line' ? LINE_STEP : viewStep(extent)
    if (!turnsPages(mode.value)) return scrollBy(element, axis, direction * step)
    const next = pagedScroll(direction, step, roomBeyond(axis, direction))
    if (next.turn) return turn(next.turn, { showEnd: next.turn < 0 && axis === 'y' })
    return scrollBy(element, axis, next.scrollBy)
  }

  // The plain wheel in the single-page layout: the engine scrolls through a
  // page larger than the view; at its edge one turn per gesture.
  async function onWheel(event) {
    if (mode.value !== 'single' || event.ctrlKey || event.shiftKey || event.deltaY === 0) return
    const direction = Math.sign(event.deltaY)
    gesture = nextGesture(gesture, event.timeStamp, direction)
    const action = wheelAction(gesture, roomBeyond('y', direction))
    if (action === 'scroll') return
    event.preventDefault()
    if (action !== 'turn') return
    gesture = { ...gesture, turned: true }
    await turn(direction, { showEnd: direction < 0 })
  }

  return { move, onWheel }
}
