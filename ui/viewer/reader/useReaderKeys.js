// The reader's keyboard shortcuts, on the whole document while a reader exists.
import { normalizeShortcut, shortcuts } from '../../common/shortcuts.js'

const blockingElements = 'dialog[open], .modal-backdrop, .loading-overlay'

function focusInField() {
  return Boolean(document.activeElement?.closest?.('input, textarea, select'))
}

// `actions`: { canGoBack, goBack, find, escape, fitPage, zoomBy, step } of
// the reader. The frame calls `listen` when it mounts and `stop` when it ends.
export function useReaderKeys(actions) {
  function onKeydown(event) {
    if (document.querySelector(blockingElements)) return
    const key = normalizeShortcut(event)
    if (!key) return
    const prevented = (run) => () => {
      event.preventDefault()
      run()
    }
    chooseAction(key, prevented)?.()
  }

  function chooseAction(key, prevented) {
    if (key === 'Alt+ArrowLeft' && actions.canGoBack() && !focusInField()) return prevented(actions.goBack)
    if (key === shortcuts.find) return prevented(actions.find)
    // Escape is the shell's as well (it dismisses the toast), so its default
    // is left alone.
    if (key === 'Escape') return actions.escape
    if (key === shortcuts.fit) return prevented(actions.fitPage)
    if (key === shortcuts.larger) return prevented(() => actions.zoomBy(0.1))
    if (key === shortcuts.smaller) return prevented(() => actions.zoomBy(-0.1))
    if (focusInField()) return undefined
    if (key === shortcuts.previous) return prevented(() => actions.step(-1))
    if (key === shortcuts.next) return prevented(() => actions.step(1))
    return undefined
  }

  return {
    listen: () => document.addEventListener('keydown', onKeydown),
    stop: () => document.removeEventListener('keydown', onKeydown),
  }
}
