// Files dragged onto the window: the drop overlay while a drag hovers, and
// the dropped items handed on. Inside the host the view's own drag
// notifications carry the paths; in the preview the page's drop events carry
// the files.
import { ref } from 'vue'
import { inHost } from '../../common/bridge.js'

// `shellElement`: the shell's root element. `handOn(items)`: takes the
// dropped paths or files.
export function useDropTarget({ shellElement, handOn }) {
  const dragHover = ref(false)
  // Every element the drag enters is left again, so the count falls to 0 when
  // the pointer leaves the window, even through a child of the shell; without
  // it the overlay would stay after the pointer has gone.
  let dragDepth = 0

  function onHostDrag({ type, paths }) {
    dragHover.value = type === 'enter' || type === 'over'
    if (!dragHover.value) dragDepth = 0
    if (type === 'drop') handOn(paths ?? [])
  }

  function onPageDragEnter() {
    dragDepth += 1
  }

  function onPageDragOver(event) {
    event.preventDefault()
    dragHover.value = true
  }

  function onPageDragLeave(event) {
    dragDepth = Math.max(0, dragDepth - 1)
    if (event.target === shellElement.value || dragDepth === 0) dragHover.value = false
  }

  // Inside the host the drop reaches the page without paths; the host's own
  // drop notification carries them instead.
  function onPageDrop(event) {
    event.preventDefault()
    dragDepth = 0
    dragHover.value = false
    if (!inHost) handOn([...(event.dataTransfer?.files ?? [])])
  }

  return { dragHover, onHostDrag, onPageDragEnter, onPageDragOver, onPageDragLeave, onPageDrop }
}
