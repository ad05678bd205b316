// The rules of personal marks as plain functions: where a document's marks
// are stored, which stored records are kept, how a list changes, what a label
// may be, and how many earlier lists undo keeps.
import { storageKeys } from '../../common/persisted.js'

export const MARK_KINDS = Object.freeze(['bookmark', 'highlight', 'note'])
export const UNDO_LIMIT = 20
// Longest label that a bookmark's name and a note's text may have.
export const LABEL_LIMITS = Object.freeze({ bookmark: 180, note: 5000 })

// A document is known by its content identity and length, never by its path:
// a moved or renamed file keeps its marks, a new version starts without.
export function markKey(fingerprints, size) {
  const [first = null, second = null] = fingerprints ?? []
  return storageKeys.marksPrefix + JSON.stringify([first, second, size])
}

// Every document of this file name that has marks is listed under one key,
// so that another version with marks can be noticed.
export function nameKey(name) {
  return storageKeys.markedNamePrefix + String(name).toLowerCase()
}

export function isMarkKey(value) {
  return typeof value === 'string' && value.startsWith(storageKeys.marksPrefix)
}

// The stored records worth showing; anything else is left out silently.
export function keepValidMarks(list) {
  return list.filter(
    (record) =>
      typeof record === 'object' &&
      record !== null &&
      typeof record.id === 'string' &&
      Array.isArray(record.parts) &&
      Number.isInteger(record.page),
  )
}

// Whether a stored text holds a list with at least one entry.
export function holdsMarks(text) {
  if (text === null || text === undefined) return false
  try {
    const value = JSON.parse(text)
    return Array.isArray(value) && value.length > 0
  } catch {
    return false
  }
}

// The name index after a change of this document's marks: its key taken out
// and, while it has marks, appended again as the newest.
export function nameIndexAfter(index, key, hasMarks) {
  const others = index.filter((entry) => entry !== key)
  return hasMarks ? [...others, key] : others
}

// The undo stack with one more earlier list, keeping only the newest ones.
export function withUndoEntry(undo, list) {
  return [...undo, list].slice(-UNDO_LIMIT)
}

// A record saved from the editor takes the place of the one with its id, or
// joins the end of the list.
export function withMarkSaved(list, record) {
  const at = list.findIndex((mark) => mark.id === record.id)
  if (at < 0) return [...list, record]
  return list.map((mark, index) => (index === at ? record : mark))
}

export function withoutMark(list, id) {
  return list.filter((mark) => mark.id !== id)
}

// The label as it is saved, or null when it may not be saved: blank after
// trimming, or longer than the kind allows.
export function savedLabel(kind, text) {
  const label = typeof text === 'string' ? text.trim() : ''
  if (!label) return null
  const limit = LABEL_LIMITS[kind]
  return limit === undefined || label.length <= limit ? label : null
}
