// The reader's keyboard shortcuts, on the whole document while a reader exists.
import { onBeforeUnmount, onMounted } from 'vue'
import { normalizeShortcut, shortcuts } from '../../common/shortcuts.js'

const blockingElements = 'dialog[open], .modal-backdrop, .loading-overlay'

function focusInField() {
  return Boolean(document.activeElement?.closest?.('input, textarea, select'))
}

// `actions`: { canGoBack, goBack, fitPage, zoomBy, step } of the reader.
export function useReaderKeys(actions) {
  function onKeydown(event) {
    if (document.querySelector(blockingElements)) return
    const key = normalizeShortcut(event)
    if (!key) return
    const action = chooseAction(key)
    if (!action) return
    event.preventDefault()
    action()
  }

  function chooseAction(key) {
    if (key === 'Alt+ArrowLeft' && actions.canGoBack() && !focusInField()) return actions.goBack
    if (key === shortcuts.fit) return actions.fitPage
    if (key === shortcuts.larger) return () => actions.zoomBy(0.1)
    if (key === shortcuts.smaller) return () => actions.zoomBy(-0.1)
    if (focusInField()) return undefined
    if (key === shortcuts.previous) return () => actions.step(-1)
    if (key === shortcuts.next) return () => actions.step(1)
    return undefined
  }

  onMounted(() => document.addEventListener('keydown', onKeydown))
  onBeforeUnmount(() => document.removeEventListener('keydown', onKeydown))
}
