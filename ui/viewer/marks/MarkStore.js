// The marks of one loaded document in the page's local storage: loaded once
// when the reader is made, replaced as a whole list on every change, with the
// earlier lists kept (in memory only) for undo. Every storage failure goes to
// the one failure callback; nothing is retried.
import { shallowRef } from 'vue'
import { parseStored } from '../../common/persisted.js'
import { holdsMarks, isMarkKey, keepValidMarks, markKey, nameIndexAfter, nameKey, withUndoEntry } from './markRules.js'

export class MarkStore {
  // `doc`: the loaded document ({ name, size, pdf }). `onFailure()`: storage
  // could not be read or written. `storage`: a Storage; the page's local
  // storage unless given (asked for on each use, since reaching it may
  // itself fail).
  constructor(doc, onFailure, storage = undefined) {
    this.key = markKey(doc.pdf.fingerprints, doc.size)
    this.nameKey = nameKey(doc.name)
    this.onFailure = onFailure
    this.storage = storage
    this.marks = shallowRef([])
    this.undo = shallowRef([])
    this.otherVersion = shallowRef(false)
    this.load()
  }

  area() {
    return this.storage ?? window.localStorage
  }

  load() {
    try {
      const list = parseStored(this.area().getItem(this.key), [])
      if (!Array.isArray(list)) throw new TypeError('stored marks are not a list')
      this.marks.value = keepValidMarks(list)
      this.otherVersion.value = this.readNameIndex().some((key) => key !== this.key)
    } catch {
      this.onFailure()
    }
  }

  // The mark keys listed under this file name that still hold marks. An index
  // that is not a readable list counts as empty; storage that cannot be read
  // throws.
  readNameIndex() {
    const area = this.area()
    const text = area.getItem(this.nameKey)
    let index
    try {
      index = parseStored(text, [])
    } catch {
      return []
    }
    if (!Array.isArray(index)) return []
    return index.filter((key) => isMarkKey(key) && holdsMarks(area.getItem(key)))
  }

  // Writes `list` as the document's marks and moves its key to the end of the
  // name index. Returns false, with `marks` and `undo` as they were, when
  // storage refuses.
  commit(list, recordUndo = true) {
    try {
      this.write(list)
    } catch {
      this.onFailure()
      return false
    }
    if (recordUndo) this.undo.value = withUndoEntry(this.undo.value, this.marks.value)
    this.marks.value = list
    return true
  }

  write(list) {
    const area = this.area()
    const before = area.getItem(this.key)
    put(area, this.key, list.length ? JSON.stringify(list) : null)
    try {
      const index = nameIndexAfter(this.readNameIndex(), this.key, list.length > 0)
      put(area, this.nameKey, index.length ? JSON.stringify(index) : null)
    } catch (error) {
      // The change is reported as not made, so storage must not keep half of
      // it: a reload would otherwise show a list that the user saw refused.
      try {
        put(area, this.key, before)
      } catch {
        // Nothing more can be done; the failure is reported all the same.
      }
      throw error
    }
  }

  // Undoes the last change; the earlier list leaves the stack only once it is
  // written again.
  revert() {
    const earlier = this.undo.value.at(-1)
    if (!earlier || !this.commit(earlier, false)) return false
    this.undo.value = this.undo.value.slice(0, -1)
    return true
  }
}

function put(area, key, text) {
  if (text === null) area.removeItem(key)
  else area.setItem(key, text)
}
