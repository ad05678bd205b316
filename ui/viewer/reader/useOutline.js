// The document's outline in the side panel: read once, at the end of the
// reader's mount, and followed from its entries.
import { shallowRef } from 'vue'
import { openOutlineEntry } from '../panel/openOutlineEntry.js'
import { readOutline } from '../panel/outline.js'

// `reader`: { pushBack, clearReveal, goToPage, error } of the reader.
export function useOutline(state, reader) {
  const entries = shallowRef([])

  // Rejects when the outline cannot be read; the list then stays empty.
  async function load() {
    const read = await readOutline(state.doc.pdf)
    if (!state.ended) entries.value = read
  }

  const open = (dest) => openOutlineEntry(state.doc.pdf, dest, { ...reader, ended: () => state.ended })

  return { entries, load, open }
}
