// How the pages are laid out: the known page sizes that the boxes take, the
// zoom steps, fitting the zoom to the viewport and rotation. The fit is made
// again while it is set: when the viewport changes size (once ready), after a
// rotation, and when the frame asks (`refit`) after the layout or the panel
// changes.
import { nextTick, ref, shallowReactive } from 'vue'
import { pagesPerRow } from './pages.js'
import { fitScale, steppedScale } from './zoom.js'

const sameSize = (a, b) => Boolean(a) && a[0] === b[0] && a[1] === b[1]

export function useLayout(state, dom) {
  const { scale, rotation, mode, fit, current } = state
  // Page number → [width, height] at scale 1 in the current rotation. The
  // arrays are replaced, never changed, so the map alone is reactive.
  const sizes = shallowReactive(new Map())
  // Unmeasured pages take page 1's size, once it is known.
  const defaultSize = ref([595, 842])
  const resizeObserver = new ResizeObserver(() => {
    if (state.ready) refit()
  })

  const sizeOf = (page) => sizes.get(page) ?? defaultSize.value

  function naturalSize(pdfPage) {
    const { width, height } = pdfPage.getViewport({ scale: 1, rotation: (pdfPage.rotate + rotation.value) % 360 })
    return [width, height]
  }

  // Sizes change rarely; keeping the same array lets unchanged boxes skip
  // rendering. Once page 1's size is the default, a page of that size needs
  // no entry, so the map holds the pages that differ, not every page drawn.
  function onSize(page, width, height) {
    const size = [width, height]
    if (page === 1 && !sameSize(defaultSize.value, size)) defaultSize.value = size
    const known = sizes.get(page)
    if (sameSize(known, size)) return
    if (!known && page !== 1 && sizes.has(1) && sameSize(defaultSize.value, size)) return
    sizes.set(page, size)
  }

  // Page 1 gives the default size, the starting page its own. The caller
  // checks `state.ended` after the wait.
  async function measureStart() {
    const { pdf } = state.doc
    const first = await pdf.getPage(1)
    if (state.ended) return
    defaultSize.value = naturalSize(first)
    sizes.set(1, defaultSize.value)
    if (state.start.page === 1) return
    const startPage = await pdf.getPage(state.start.page)
    if (state.ended) return
    sizes.set(state.start.page, naturalSize(startPage))
  }

  function zoomBy(delta) {
    fit.value = ''
    scale.value = steppedScale(scale.value, delta)
  }

  function applyFit(kind) {
    fit.value = kind
    const element = dom.viewport.value
    if (!element) return
    scale.value = fitScale(
      kind,
      [element.clientWidth, element.clientHeight],
      sizeOf(current.value),
      pagesPerRow(mode.value),
    )
  }

  function refit() {
    if (fit.value) applyFit(fit.value)
  }

  async function rotate() {
    rotation.value = (rotation.value + 90) % 360
    sizes.clear()
    defaultSize.value = [defaultSize.value[1], defaultSize.value[0]]
    await nextTick()
    refit()
  }

  return {
    sizes,
    defaultSize,
    onSize,
    measureStart,
    zoomBy,
    applyFit,
    refit,
    rotate,
    observeResize: () => resizeObserver.observe(dom.viewport.value),
    disconnect: () => resizeObserver.disconnect(),
  }
}
