// The shell's rules about files, tabs and the recent list, kept apart from
// the components so that each can be checked on its own.
import { defaults } from '../../common/persisted.js'

// Two spellings of one file get one key. This build's file systems are
// case-sensitive with "/" as the only separator, so only empty and "."
// components are folded; ".." stays, since a link may stand before it.
export function pathKey(path) {
  const parts = path.split('/').filter((part) => part !== '' && part !== '.')
  return (path.startsWith('/') ? '/' : '') + parts.join('/')
}

export function samePath(a, b) {
  return Boolean(a) && Boolean(b) && pathKey(a) === pathKey(b)
}

// The name shown for a source: the last component of a path (either
// separator), or a browser file's own name.
export function sourceName(source) {
  if (typeof source !== 'string') return source.name
  return source.split(/[\\/]/).pop()
}

export function isPdfName(name) {
  return /\.pdf$/i.test(name)
}

export function pdfItems(items) {
  return items.filter((item) => isPdfName(typeof item === 'string' ? item : item.name))
}

export function documentIdentity(doc) {
  const fingerprints = doc.pdf.fingerprints ?? []
  return {
    fingerprint: fingerprints[0] ?? '',
    revision: JSON.stringify([fingerprints[1] ?? null, doc.size]),
  }
}

// Whether a stored record (slot, recent entry) belongs to a loaded document:
// only then may it hand its reading position on.
export function sameDocument(record, identity) {
  if (!record.fingerprint || record.fingerprint !== identity.fingerprint) return false
  return record.revision === undefined || record.revision === null || record.revision === identity.revision
}

// The entry goes to the front; older entries of the same file leave.
export function withRecentEntry(list, entry) {
  const key = pathKey(entry.path)
  return [entry, ...list.filter((other) => pathKey(other.path) !== key)].slice(0, defaults.recentLimit)
}

export function withoutPath(list, path) {
  return list.filter((entry) => !samePath(entry.path, path))
}

// After the slot at `index` has left the list: the one now standing there,
// else the one before it, else none.
export function neighbourAfterClose(slots, index) {
  return slots[index] ?? slots[index - 1] ?? null
}

// Next or previous tab with wrap-around, counting from the first tab when
// none is active.
export function cycledSlot(slots, active, step) {
  if (slots.length === 0) return null
  const from = Math.max(0, slots.indexOf(active))
  return slots[(from + step + slots.length) % slots.length]
}

export function canDrain({ ready, pending, busy, settingsOpen, unmounted }) {
  return ready && pending > 0 && !busy && !settingsOpen && !unmounted
}
