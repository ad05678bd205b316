// The shell's keyboard shortcuts (print, open, the tab actions), on the whole
// document. The reader's own shortcuts are left to the reader: a key that no
// shell action takes keeps its default, so the reader sees it too.
import { normalizeShortcut, shortcuts } from '../../common/shortcuts.js'

// The first of the shell's `actions` whose shortcut is `key`; an unassigned
// action (the empty string) matches nothing.
function matchedAction(key, actions, table) {
  return Object.keys(actions).find((name) => table[name] && table[name] === key)
}

// `prompt`: the password prompt ({ shown, cancel }); `paused()`: true while
// a dialog, printing or a copy has the keyboard; `actions`: shortcut action
// → what it does, in the order they are compared; `dismiss()`: empties the
// toast.
export function useShellKeys({ prompt, paused, actions, dismiss }) {
  function onKeydown(event) {
    if (prompt.shown.value) {
      if (event.key === 'Escape') prompt.cancel()
      return
    }
    if (paused() || event.defaultPrevented) return
    const key = normalizeShortcut(event)
    if (!key) return
    const action = matchedAction(key, actions, shortcuts)
    if (action) {
      event.preventDefault()
      actions[action]()
    } else if (event.key === 'Escape') {
      dismiss()
    }
  }

  return { onKeydown }
}
