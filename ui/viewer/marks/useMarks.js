// The personal marks of one reader: its mark store, the selection in the
// pages, the draft in the editor, and the operations of the marks list and
// the selection bar. The reader owns the view; the marks reach it only
// through the functions they are given.
//
// useMarks(reader, remembered)
//   reader: {
//     doc                      the loaded document record, not a reactive proxy of it
//                              ({ name, size, pdf }), whose marks these are
//     viewport()               the reader's viewport element
//     surfaces()               the page surfaces of the main view, each with selectedPart(range)
//     currentPage()            the reader's current page
//     capture()                the reading position at this moment
//     restorePosition(position)  go to a captured place (may return a promise)
//     goToPage(page)           make the page current and scroll to it (may return a promise)
//     pushBack()               put the current place on the back stack
//     setMarkReveal(id, page)  a mark id and its page: that mark's first rectangle becomes
//                              the pending reveal, in place of any other (a pending match
//                              included); null: nothing is pending
//     revealPending()          bring the pending reveal into view if it is drawn
//     openMarksPanel()         show the marks list in the side panel, without toggling
//     focusEditor()            put the focus in the marks editor's field (the list's focusEditor)
//     alive()                  false once the reader has ended
//     reportError(message)     emit the reader's `error` with a ready message
//   }
//   remembered: the view memory's { draft }, or nothing.
//
// Returns `marks`, `canUndo`, `draft`, `selection` and `otherVersion` as
// computed values (they change through the operations only); the operations
// createMark(kind), updateDraft(label), saveDraft(), cancelDraft(),
// editMark(mark), deleteMark(mark), undoMarkChange(), openMark(mark) and
// dismissOtherVersion(); listen() and stop(), which start and end following
// the document's selection (at the reader's mount and at its end); and
// remember(): what the view memory keeps of the marks, { draft }.
import { computed, nextTick, shallowRef } from 'vue'
import { MarkStore } from './MarkStore.js'
import { MARK_KINDS, savedLabel, withMarkSaved, withoutMark } from './markRules.js'
import { marksFailureText, pageText } from './marksText.js'
import { useSelection } from './useSelection.js'

export function useMarks(reader, remembered) {
  const store = new MarkStore(reader.doc, () => reader.reportError(marksFailureText()))
  const tracked = useSelection(reader.viewport, reader.surfaces)
  const draft = shallowRef(remembered?.draft ?? null)

  // A bookmark is made from the current page; a highlight or a note from the
  // selection, and not at all without one.
  async function createMark(kind) {
    if (!MARK_KINDS.includes(kind)) return
    const bookmark = kind === 'bookmark'
    const chosen = tracked.selection.value
    if (!bookmark && !chosen) return
    const page = bookmark ? reader.currentPage() : chosen.parts[0].page
    const record = {
      id: crypto.randomUUID(),
      kind,
      page,
      parts: bookmark ? [] : chosen.parts,
      quote: bookmark ? '' : chosen.quote,
      label: bookmark ? pageText(page) : '',
      position: reader.capture(),
    }
    if (kind === 'highlight') store.commit([...store.marks.value, record])
    else draft.value = record
    document.getSelection()?.removeAllRanges()
    tracked.clear()
    reader.openMarksPanel()
    if (!draft.value) return
    await nextTick()
    if (reader.alive()) reader.focusEditor()
  }

  // What the editor's field holds, kept in the draft so that it outlives a
  // reader made again for the document.
  function updateDraft(label) {
    if (draft.value) draft.value = { ...draft.value, label }
  }

  function saveDraft() {
    const editing = draft.value
    if (!editing) return false
    const label = savedLabel(editing.kind, editing.label)
    if (label === null) return false
    if (!store.commit(withMarkSaved(store.marks.value, { ...editing, label }))) return false
    draft.value = null
    return true
  }

  function cancelDraft() {
    draft.value = null
  }

  // Only bookmarks and notes have a label to edit; the copy keeps everything
  // else of the mark, so saving it changes the label alone.
  function editMark(mark) {
    if (mark.kind === 'bookmark' || mark.kind === 'note') draft.value = { ...mark }
  }

  function deleteMark(mark) {
    if (!store.commit(withoutMark(store.marks.value, mark.id))) return
    if (draft.value?.id === mark.id) draft.value = null
  }

  function undoMarkChange() {
    store.revert()
    draft.value = null
  }

  // A bookmark returns to its exact place; a highlight or a note goes to its
  // page and shows its first rectangle as soon as the page has drawn it.
  async function openMark(mark) {
    reader.pushBack()
    if (mark.kind === 'bookmark' && mark.position && typeof mark.position === 'object') {
      reader.setMarkReveal(null)
      await reader.restorePosition(mark.position)
      return
    }
    reader.setMarkReveal(mark.id, mark.page)
    await reader.goToPage(mark.page)
    await nextTick()
    if (reader.alive()) reader.revealPending()
  }

  function dismissOtherVersion() {
    store.otherVersion.value = false
  }

  return {
    marks: computed(() => store.marks.value),
    canUndo: computed(() => store.undo.value.length > 0),
    draft: computed(() => draft.value),
    selection: computed(() => tracked.selection.value),
    otherVersion: computed(() => store.otherVersion.value),
    createMark,
    updateDraft,
    saveDraft,
    cancelDraft,
    editMark,
    deleteMark,
    undoMarkChange,
    openMark,
    dismissOtherVersion,
    listen: tracked.listen,
    stop: tracked.stop,
    remember: () => ({ draft: draft.value }),
  }
}
