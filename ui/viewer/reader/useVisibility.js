// The pages whose boxes are within reach of the viewport (220 px above and
// below), followed with an intersection observer.
import { nextTick, reactive } from 'vue'

export const VISIBILITY_MARGIN = '220px 0px'

export function useVisibility(root, boxes) {
  const visible = reactive(new Set([1]))
  let observer = null

  function disconnect() {
    observer?.disconnect()
    observer = null
  }

  // Watches the page boxes as they are drawn now; call again after the layout changes.
  async function observePages() {
    disconnect()
    await nextTick()
    if (!root.value) return
    observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const page = Number(entry.target.dataset.page)
          if (entry.isIntersecting) visible.add(page)
          else visible.delete(page)
        }
      },
      { root: root.value, rootMargin: VISIBILITY_MARGIN },
    )
    for (const box of boxes()) observer.observe(box)
  }

  return { visible, observePages, disconnect }
}
