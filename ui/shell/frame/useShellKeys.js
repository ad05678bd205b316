// The shell's keyboard shortcuts (print, open, the tab actions), on the whole
// document. The reader's own shortcuts are left to the reader: a key that no
// shell action takes keeps its default, so the reader sees it too.
import { normalizeShortcut, shortcuts } from '../../common/shortcuts.js'

// The first of the shell's `actions` whose shortcut is `key` and that has
// something to act on now; an unassigned action (the empty string) matches
// nothing.
function matchedAction(key, actions, available, table) {
  return Object.keys(actions).find((name) => table[name] && table[name] === key && (available[name]?.() ?? true))
}

// `prompt`: the password prompt ({ shown, cancel }); `paused()`: true while
// a dialog, printing or a copy has the keyboard; `actions`: shortcut action
// → what it does, in the order they are compared; `available`: action →
// whether it has anything to act on now (absent: always), so that a key with
// nothing to do keeps its default; `dismiss()`: empties the toast.
export function useShellKeys({ prompt, paused, actions, available = {}, dismiss }) {
  function onKeydown(event) {
    if (prompt.shown.value) {
      if (event.key === 'Escape') prompt.cancel()
      return
    }
    if (paused() || event.defaultPrevented) return
    const key = normalizeShortcut(event)
    if (!key) return
    const action = matchedAction(key, actions, available, shortcuts)
    if (action) {
      event.preventDefault()
      actions[action]()
    } else if (event.key === 'Escape') {
      dismiss()
    }
  }

  return { onKeydown }
}
