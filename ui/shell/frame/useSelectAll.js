// Ctrl+A outside a text field selects the text of the page being read, not
// the whole interface around it; in a field it stays the field's own.
import { normalizeShortcut } from '../../common/shortcuts.js'

const textField =
  'textarea, select, [contenteditable]:not([contenteditable="false"]), ' +
  'input:not([type="checkbox"], [type="radio"], [type="button"], [type="submit"], [type="reset"], [type="range"], [type="color"], [type="file"])'

// `reader()`: the mounted Reader, if any.
export function useSelectAll({ reader }) {
  function onKeydown(event) {
    if (event.defaultPrevented || normalizeShortcut(event) !== 'Ctrl+A') return
    if (event.target?.closest?.(textField) || document.querySelector('dialog[open]')) return
    event.preventDefault()
    reader()?.selectPageText()
  }

  return {
    listen: () => document.addEventListener('keydown', onKeydown),
    stop: () => document.removeEventListener('keydown', onKeydown),
  }
}
