// The view state of one reader, shared by all of its parts: the current page
// and what the page field shows, the layout, zoom, fit, rotation and theme,
// and the two flags that every wait checks. Each part adds its own state in
// its own composable; what several parts read lives here.
import { ref } from 'vue'
import { normalizePosition } from '../position.js'

export function createReaderState(doc, initial) {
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
    // Set once the starting place has been scrolled to; until then nothing
    // follows scrolling, refits or is reported.
    ready: false,
    // Set on destruction; every continuation after a wait stops on it.
    ended: false,
  }
}
