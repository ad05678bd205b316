// The text selected in the reader's pages, as the quote and page-space parts
// that a highlight or a note is made of. Followed on every selection change
// of the document while the reader exists.
import { onScopeDispose, shallowRef } from 'vue'

// `selection`: the document's Selection; `viewport`: the reader's viewport
// element; `surfaces`: the page surfaces of the main view, each with
// `selectedPart(range)`. Returns { quote, parts } with the parts in page
// order, or null when nothing in the pages is selected.
export function selectionOf(selection, viewport, surfaces) {
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return null
  const text = selection.toString()
  if (!text.trim()) return null
  const range = selection.getRangeAt(0)
  if (!viewport?.contains(range.commonAncestorContainer)) return null
  const parts = []
  for (const surface of surfaces) {
    const part = surface?.selectedPart(range)
    if (part) parts.push(part)
  }
  if (!parts.length) return null
  parts.sort((a, b) => a.page - b.page)
  return { quote: text.trim(), parts }
}

// `viewport()` and `surfaces()` give the reader's viewport element and the
// main view's page surfaces at the moment of the change. The reader starts
// listening when it is mounted (`listen`) and stops at its place in the end
// (`stop`); the listener goes with the scope that made it at the latest.
export function useSelection(viewport, surfaces) {
  const selection = shallowRef(null)

  function update() {
    selection.value = selectionOf(document.getSelection(), viewport(), surfaces())
  }

  const listen = () => document.addEventListener('selectionchange', update)
  const stop = () => document.removeEventListener('selectionchange', update)
  onScopeDispose(stop)

  return {
    selection,
    clear: () => {
      selection.value = null
    },
    listen,
    stop,
  }
}
