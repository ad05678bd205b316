// The view state of one reader, shared by all of its parts: the current page
// and what the page field shows, the layout, zoom, fit, rotation and theme,
// the side panel, and the two flags that every wait checks. Each part adds its
// own state in its own composable; what several parts read lives here.
import { ref } from 'vue'
import { PANEL_CLOSED } from '../panel/panelRules.js'
import { normalizePosition } from '../position.js'

// `remembered`: the view memory a former reader of the document left, if any.
export function createReaderState(doc, initial, remembered) {
  const pageCount = doc.pdf.numPages
  const start = normalizePosition(initial, pageCount)
  return {
    doc,
    pageCount,
    // Where the reader starts: `initial` made valid for this document.
    start,
    current: ref(start.page),
    pageField: ref(start.page),
    scale: ref(start.scale),
    rotation: ref(start.rotation),
    mode: ref(start.mode),
    fit: ref(start.fit),
    theme: ref(start.theme),
    // The list the side panel shows, or PANEL_CLOSED.
    panel: ref(remembered?.panel ?? PANEL_CLOSED),
    // Set once the starting place has been scrolled to; until then nothing
    // follows scrolling, refits or is reported.
    ready: false,
    // Set on destruction; every continuation after a wait stops on it.
    ended: false,
  }
}
