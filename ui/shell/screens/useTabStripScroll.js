// The tab strip's own scrolling, for when its tabs are wider than its room:
// whether it overflows and stands at an end (for its arrow buttons), steps
// by the buttons, the wheel turned into sideways scrolling, and a whole tab
// brought into view.
import { ref } from 'vue'
import { scrollToShow, stripState, stripStep, wheelDistance } from './tabStrip.js'

// `list`: a ref to the scrolling tab list.
export function useTabStripScroll(list) {
  const strip = ref(stripState({ scrollLeft: 0, clientWidth: 0, scrollWidth: 0 }))

  // Replaced only when it changes, so that measuring after a render does not
  // make another.
  function measure() {
    if (!list.value) return
    const next = stripState(list.value)
    const known = strip.value
    if (Object.keys(next).some((key) => next[key] !== known[key])) strip.value = next
  }

  // The list's own size and every tab's: a tab opened, closed or renamed
  // changes what overflows without changing the list's box.
  const sizes = new ResizeObserver(measure)

  function step(direction) {
    const element = list.value
    if (element) element.scrollLeft += direction * stripStep(element.clientWidth)
  }

  function onWheel(event) {
    const element = list.value
    if (!element || !strip.value.overflowing) return
    event.preventDefault()
    element.scrollLeft += wheelDistance(event)
  }

  // Shows the whole tab, its close button included, by the smallest movement.
  function show(tab) {
    const element = list.value
    if (!element || !tab) return
    const bounds = element.getBoundingClientRect()
    const rect = tab.getBoundingClientRect()
    const left = rect.left - bounds.left - element.clientLeft + element.scrollLeft
    element.scrollLeft = scrollToShow(element.scrollLeft, element.clientWidth, left, rect.width)
    measure()
  }

  return {
    strip,
    measure,
    step,
    onWheel,
    show,
    watchSize: (element) => sizes.observe(element),
    unwatchSize: (element) => sizes.unobserve(element),
    disconnect: () => sizes.disconnect(),
  }
}
