// Reading history: the two history settings (page-wide), the stored recent
// list and saved tab set, and the save operation that writes all of them.
import { ref } from 'vue'
import { defaults, isRecord, parseStored, readStored, storageKeys, writeStored } from '../../common/persisted.js'

export function decodeHistorySettings(historyText, restoreText) {
  const enabled = historyText === null ? defaults.historyEnabled : historyText !== 'false'
  const restore = restoreText === null ? defaults.restoreTabs : restoreText === 'true'
  return { historyEnabled: enabled, restoreTabs: enabled && restore }
}

const initial = decodeHistorySettings(readStored(storageKeys.historyEnabled), readStored(storageKeys.restoreTabs))
export const historyEnabled = ref(initial.historyEnabled)
export const restoreTabs = ref(initial.restoreTabs)

function decodeJson(text, fallback) {
  try {
    return parseStored(text, fallback)
  } catch {
    return undefined
  }
}

export function decodeRecent(text, enabled) {
  if (!enabled) return []
  const stored = decodeJson(text, [])
  if (!Array.isArray(stored)) return []
  return stored
    .filter(
      (entry) =>
        isRecord(entry) &&
        typeof entry.name === 'string' &&
        typeof entry.path === 'string' &&
        entry.path !== '' &&
        typeof entry.time === 'string',
    )
    .slice(0, defaults.recentLimit)
}

const emptySession = () => ({ files: [], active: '' })

export function decodeSession(text, enabled, restore) {
  if (!enabled || !restore) return emptySession()
  const stored = decodeJson(text, null)
  if (!isRecord(stored) || !Array.isArray(stored.files)) return emptySession()
  return {
    files: stored.files.filter(
      (file) => isRecord(file) && typeof file.name === 'string' && typeof file.path === 'string' && file.path !== '',
    ),
    active: typeof stored.active === 'string' ? stored.active : '',
  }
}

export function loadRecent() {
  return decodeRecent(readStored(storageKeys.recent), historyEnabled.value)
}

export function loadSession() {
  return decodeSession(readStored(storageKeys.readingSession), historyEnabled.value, restoreTabs.value)
}

const savedFile = ({ name, path, pages, fingerprint, revision, position }) => ({
  name,
  path,
  pages,
  fingerprint,
  revision,
  position,
})

// What the save operation writes: [key, text] pairs, text null for a removal.
export function plannedWrites({ enabled, restore, recent, slots, active }) {
  const tabs = slots.filter((slot) => slot.path && slot.remember)
  const session =
    enabled && restore && tabs.length > 0
      ? JSON.stringify({ active: tabs.includes(active) ? active.path : '', files: tabs.map(savedFile) })
      : null
  return [
    [storageKeys.historyEnabled, String(enabled)],
    [storageKeys.restoreTabs, String(restore)],
    [storageKeys.recent, enabled && recent.length > 0 ? JSON.stringify(recent) : null],
    [storageKeys.readingSession, session],
  ]
}

// Throws when storage refuses a write; the shell reports that.
export function saveHistory(recent, slots, active) {
  const writes = plannedWrites({ enabled: historyEnabled.value, restore: restoreTabs.value, recent, slots, active })
  for (const [key, text] of writes) writeStored(key, text)
}
