// Which page boxes the stack builds, and where every laid-out box stands. The
// places of all boxes come from the known sizes (rowLayout.js); from the
// viewport's scroll place, the stack builds only the boxes of the rows within
// one viewport's height and 220 px of it each way, and the current page's box,
// whose surface is always shown. The scroll height, the positions and the page
// numbers stay those of the whole document, so a document of any length costs
// what the pages near the view cost.
import { computed, shallowRef } from 'vue'
import { rowLayout } from '../rowLayout.js'
import { laidOutPages, pagesPerRow } from './pages.js'

// Beyond a viewport's height above and below, boxes are built this much
// further: as far as pages count as near the view, so that each of them has
// a box to observe.
export const BUILD_MARGIN = 220
// The stack's padding (above and below, at the sides) and the gap between pages.
export const STACK_PADDING = [24, 32]
export const PAGE_GAP = 20

// `sizes`, `defaultSize`: the layout's known sizes at scale 1; `viewport`: a
// ref to the scrolling viewport.
export function usePageBoxes(state, { sizes, defaultSize }, viewport) {
  const { pageCount, current, mode, scale } = state
  const view = shallowRef({ top: 0, height: 0 })
  const resizeObserver = new ResizeObserver(() => measureView())

  const geometry = computed(() => {
    // One dependency on the whole map, not one per page.
    const known = new Map(sizes)
    const [width, height] = defaultSize.value
    const zoom = scale.value
    const single = mode.value === 'single'
    return rowLayout({
      ...laidOutPages(mode.value, pageCount, single ? current.value : 1),
      perRow: pagesPerRow(mode.value),
      padding: STACK_PADDING,
      gap: PAGE_GAP,
      sizeOf: (page) => {
        const size = known.get(page)
        return size ? [size[0] * zoom, size[1] * zoom] : [width * zoom, height * zoom]
      },
    })
  })

  // The indices to build, as text, so that a scroll that keeps them changes nothing.
  const span = computed(() => {
    const { top, height } = view.value
    const reach = height + BUILD_MARGIN
    const indices = geometry.value.indicesWithin(top - reach, top + height + reach)
    const own = geometry.value.indexOf(current.value)
    if (own >= 0 && !indices.includes(own)) indices.push(own)
    return indices.sort((a, b) => a - b).join(',')
  })

  // The boxes to build, in page order: { page, top, left, width, height }.
  const built = computed(() => {
    const shape = geometry.value
    return span.value === '' ? [] : span.value.split(',').map((index) => shape.box(Number(index)))
  })

  function measureView() {
    const element = viewport.value
    if (!element) return
    const { scrollTop: top, clientHeight: height } = element
    if (top !== view.value.top || height !== view.value.height) view.value = { top, height }
  }

  // A box's rectangle on screen, built or not, as the stack lays it out now:
  // `rectOf(index)` for one measure of the viewport.
  function screenRects() {
    const element = viewport.value
    const bounds = element.getBoundingClientRect()
    const shape = geometry.value
    const middle =
      bounds.left + element.clientLeft - element.scrollLeft + Math.max(element.clientWidth, shape.width) / 2
    const top = bounds.top + element.clientTop - element.scrollTop
    return (index) => {
      const box = shape.box(index)
      const left = middle + box.left
      return {
        left,
        top: top + box.top,
        width: box.width,
        height: box.height,
        right: left + box.width,
        bottom: top + box.top + box.height,
      }
    }
  }

  return {
    geometry,
    built,
    measureView,
    screenRects,
    observeResize: () => resizeObserver.observe(viewport.value),
    disconnect: () => resizeObserver.disconnect(),
  }
}
