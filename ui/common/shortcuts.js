// The keyboard shortcut table: the page-wide reactive map action → shortcut
// string ("" is unassigned), its labels, and the rule that turns a key press
// into a shortcut string.
import { reactive, watch } from 'vue'
import { defaultShortcuts, isRecord, parseStored, readStored, storageKeys, writeStored } from './persisted.js'

export const shortcutActions = Object.keys(defaultShortcuts)

export const shortcutLabels = Object.freeze({
  open: ['打开文件', 'Open file'],
  find: ['搜索', 'Find'],
  print: ['打印', 'Print'],
  fit: ['适合页面', 'Fit page'],
  larger: ['放大', 'Zoom in'],
  smaller: ['缩小', 'Zoom out'],
  previous: ['上一页', 'Previous page'],
  next: ['下一页', 'Next page'],
  nextTab: ['下一个标签', 'Next tab'],
  previousTab: ['上一个标签', 'Previous tab'],
  closeTab: ['关闭标签', 'Close tab'],
})

// Tables stored before the tab actions existed may already give their
// default strings to other actions; those tab actions start unassigned so
// that one key press never means two things.
const laterActions = ['nextTab', 'previousTab', 'closeTab']

export function decodeShortcuts(text) {
  const table = { ...defaultShortcuts }
  let stored
  try {
    stored = parseStored(text, {})
  } catch {
    return table
  }
  if (!isRecord(stored)) return table
  const storedStrings = shortcutActions.filter((action) => typeof stored[action] === 'string')
  for (const action of storedStrings) table[action] = stored[action]
  for (const action of laterActions) {
    if (storedStrings.includes(action)) continue
    if (storedStrings.some((other) => stored[other] === table[action])) table[action] = ''
  }
  return table
}

export const shortcuts = reactive(decodeShortcuts(readStored(storageKeys.shortcuts)))

watch(
  shortcuts,
  () => {
    const table = Object.fromEntries(shortcutActions.map((action) => [action, shortcuts[action]]))
    try {
      writeStored(storageKeys.shortcuts, JSON.stringify(table))
    } catch {
      // The table in use stays as chosen.
    }
  },
  { deep: true, flush: 'sync' },
)

const notShortcutKeys = new Set(['Control', 'Alt', 'Shift', 'Meta', 'Dead', 'Process'])

export function normalizeShortcut(event) {
  if (typeof event.key !== 'string' || event.key === '' || event.isComposing) return ''
  if (notShortcutKeys.has(event.key)) return ''
  let key = event.code === 'Equal' || event.key === '+' ? '=' : event.key
  // WebKitGTK names no key value for Shift+Tab (the keysym ISO_Left_Tab), so
  // Ctrl+Shift+Tab would never match; the physical key still says Tab.
  if (key === 'Unidentified' && event.code === 'Tab') key = 'Tab'
  if (key.length === 1) key = key.toUpperCase()
  const parts = []
  if (event.ctrlKey) parts.push('Ctrl')
  if (event.altKey) parts.push('Alt')
  if (event.shiftKey && key !== '=') parts.push('Shift')
  parts.push(key)
  return parts.join('+')
}

// The shortcut string as a tooltip suffix: " (Ctrl+O)", nothing when unassigned.
export function shortcutHint(action) {
  return shortcuts[action] ? ` (${shortcuts[action]})` : ''
}
