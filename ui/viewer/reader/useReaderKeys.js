// The reader's keyboard shortcuts, on the whole document while a reader exists.
import { normalizeShortcut, shortcuts } from '../../common/shortcuts.js'
import { keyMove } from './moves.js'

const blockingElements = 'dialog[open], .modal-backdrop, .loading-overlay'

function focusInField() {
  return Boolean(document.activeElement?.closest?.('input, textarea, select, [contenteditable="true"]'))
}

const spaceKeys = new Set([' ', 'Shift+ '])

// Space presses a control that the keyboard went to; after a click the
// control keeps the focus without showing it, and Space reads on.
function spaceTakenByControl() {
  const focused = document.activeElement
  return Boolean(focused?.matches?.(':focus-visible') && focused.closest('button, a[href], summary, [role="button"]'))
}

// `actions`: { canGoBack, goBack, find, escape, fitPage, zoomBy, move } of
// the reader; `move` takes a move of moves.js. The frame calls `listen` when
// it mounts and `stop` when it ends.
export function useReaderKeys(actions) {
  function onKeydown(event) {
    if (document.querySelector(blockingElements)) return
    const key = normalizeShortcut(event)
    if (!key) return
    const prevented = (run) => () => {
      event.preventDefault()
      run()
    }
    chooseAction(key, prevented, event)?.()
  }

  function chooseAction(key, prevented, event) {
    if (key === 'Alt+ArrowLeft' && actions.canGoBack() && !focusInField()) return prevented(actions.goBack)
    if (key === shortcuts.find) return prevented(actions.find)
    // Escape is the shell's as well (it dismisses the toast), so its default
    // is left alone.
    if (key === 'Escape') return actions.escape
    if (key === shortcuts.fit) return prevented(actions.fitPage)
    if (key === shortcuts.larger) return prevented(() => actions.zoomBy(0.1))
    if (key === shortcuts.smaller) return prevented(() => actions.zoomBy(-0.1))
    // A key that a control has already handled is not read again.
    if (event.defaultPrevented || focusInField()) return undefined
    const move = keyMove(key, shortcuts)
    if (!move || (spaceKeys.has(key) && spaceTakenByControl())) return undefined
    return prevented(() => actions.move(move))
  }

  return {
    listen: () => document.addEventListener('keydown', onKeydown),
    stop: () => document.removeEventListener('keydown', onKeydown),
  }
}
