// Everything the page keeps in local storage: the keys, the defaults that
// stand in for missing or unreadable values, and the two ways of touching
// storage. Other modules name keys only through `storageKeys`.

export const storageKeys = Object.freeze({
  language: 'vexa-language',
  shortcuts: 'vexa-shortcuts',
  historyEnabled: 'vexa-history-enabled',
  restoreTabs: 'vexa-restore-tabs',
  recent: 'vexa-recent',
  readingSession: 'vexa-reading-session',
  softwareUpdates: 'vexa-software-updates',
  marksPrefix: 'vexa-marks-v1/',
  markedNamePrefix: 'vexa-marked-name/',
})

// Shortcut actions in the order the settings editor lists them.
export const defaultShortcuts = Object.freeze({
  open: 'Ctrl+O',
  find: 'Ctrl+F',
  print: 'Ctrl+P',
  fit: 'Ctrl+0',
  larger: 'Ctrl+=',
  smaller: 'Ctrl+-',
  previous: 'PageUp',
  next: 'PageDown',
  nextTab: 'Ctrl+Tab',
  previousTab: 'Ctrl+Shift+Tab',
  closeTab: 'Ctrl+W',
})

export const defaults = Object.freeze({
  language: 'zh',
  historyEnabled: true,
  restoreTabs: false,
  recentLimit: 12,
})

// Storage can be missing or refuse access (privacy settings); reading then
// behaves as if nothing was stored.
export function readStored(key) {
  try {
    return window.localStorage.getItem(key)
  } catch {
    return null
  }
}

// Writes a text, or removes the key for null. Throws when storage refuses,
// so that callers decide whether the failure is worth reporting.
export function writeStored(key, text) {
  if (text === null) window.localStorage.removeItem(key)
  else window.localStorage.setItem(key, text)
}

export function parseStored(text, fallback) {
  if (text === null || text === undefined) return fallback
  return JSON.parse(text)
}

export function isRecord(value) {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}
