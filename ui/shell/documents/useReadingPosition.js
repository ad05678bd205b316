// The reading position of the active document as the shell keeps it: taken
// from the Reader's `position` events and captures, written into the active
// slot and its recent entry, and saved 180 ms after the last of a burst.
import { computed, shallowRef, watch } from 'vue'
import { samePath } from './documentRules.js'
import { historyEnabled } from './history.js'

const SAVE_DELAY_MS = 180

// `normalizePosition`: the viewer's rule; `reader()`: the mounted Reader, if
// any; `mode`: the work mode; `save()`: the shell's save.
export function useReadingPosition({ normalizePosition, reader, activeSlot, activeDoc, mode, recent, save }) {
  const position = shallowRef(normalizePosition(undefined, 1))
  // What a new Reader starts from: the position at the moment it is made.
  // Kept apart from `position`, which follows every scroll frame, so that the
  // Reader is not patched on each of them.
  const initialPosition = shallowRef(position.value)
  let saveTimer = null

  // A Reader is made for every activated document and every return to
  // reading from a work mode; each starts where the user was then, never
  // where the tab was when it was activated: its first report would write
  // that older place over the saved one. Runs before the view is updated,
  // after the activation or mode change has set the position.
  const readerFor = computed(() => (mode.value === 'read' ? activeDoc.value : null))
  watch(readerFor, (doc) => {
    if (doc) initialPosition.value = position.value
  })

  function cancelDelayedSave() {
    clearTimeout(saveTimer)
    saveTimer = null
  }

  function onPosition(id, value) {
    const doc = activeDoc.value
    if (!doc || id !== doc.id) return
    const slot = activeSlot.value
    position.value = value
    slot.position = value
    const entry = slot.path ? recent.value.find((other) => samePath(other.path, slot.path)) : undefined
    if (entry) entry.position = value
    if (slot.remember && historyEnabled.value) {
      cancelDelayedSave()
      saveTimer = setTimeout(() => {
        saveTimer = null
        save()
      }, SAVE_DELAY_MS)
    }
  }

  function capture() {
    const view = reader()
    const doc = activeDoc.value
    if (view && doc && view.documentId === doc.id) onPosition(doc.id, view.capture())
  }

  function flush() {
    capture()
    cancelDelayedSave()
    save()
  }

  // A newly activated document starts from its slot's stored position.
  function startAt(slot) {
    position.value = normalizePosition(slot.position, slot.pages)
  }

  return { position, initialPosition, onPosition, capture, flush, startAt }
}
