// The keys of the elements that lie within reach of a scrolling root, followed
// with an intersection observer: the side panel's thumbnails near its visible
// part. The same logic serves the page boxes of the main view.
import { nextTick, reactive } from 'vue'

// `root`: a ref to the scrolling element; `targets()`: the elements to watch,
// as drawn now; `keyOf(element)`: what the set holds for an element;
// `margin`: how far beyond the root's edges an element counts as within reach
// (CSS margin syntax); `initial`: the keys assumed until the first report.
export function useObservedSet(root, targets, { keyOf, margin, initial }) {
  const visible = reactive(new Set(initial))
  let observer = null
  // The elements watched now.
  let watched = new Set()
  // Each call of `observe` or `disconnect` starts a new round, so that an
  // observe still waiting for the view never starts after a later one.
  let round = 0

  function disconnect() {
    round += 1
    observer?.disconnect()
    observer = null
    watched = new Set()
  }

  // Watches the targets as they are drawn after the next view update; call
  // again whenever they may have changed.
  async function observe() {
    disconnect()
    const mine = round
    await nextTick()
    if (mine !== round || !root.value) return
    observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const key = keyOf(entry.target)
          if (entry.isIntersecting) visible.add(key)
          else visible.delete(key)
        }
      },
      { root: root.value, rootMargin: margin },
    )
    sync()
  }

  // Follows the targets as drawn now, when only some of them have come or
  // gone: new ones are watched, and the keys of those gone are dropped (a
  // target is built only while it may be within reach, so one that has gone
  // is out of reach).
  function sync() {
    if (!observer) return
    const now = new Set(targets())
    for (const element of watched) {
      if (now.has(element)) continue
      observer.unobserve(element)
      visible.delete(keyOf(element))
    }
    for (const element of now) if (!watched.has(element)) observer.observe(element)
    watched = now
  }

  return { visible, observe, sync, disconnect }
}
