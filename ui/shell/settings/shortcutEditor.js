// The rule of the settings dialog's shortcut editor: what one key press does
// while an action's shortcut is being recorded.
import { textPair } from '../../common/i18n.js'
import { normalizeShortcut, shortcutActions } from '../../common/shortcuts.js'

// Keys that may stand alone; any other key alone (or with Shift only) would
// take a key away from typing and reading.
const standaloneKeys = new Set([...Array.from({ length: 12 }, (_, i) => `F${i + 1}`), 'PageUp', 'PageDown'])

export const notAllowed = textPair(
  '请使用 Ctrl、Alt 组合键、功能键或翻页键。',
  'Use Ctrl, Alt, a function key or a page key.',
)
export const inUse = textPair('该快捷键已被使用。', 'That shortcut is already in use.')

// `{ outcome }`: 'end' (stop recording, nothing changes), 'wait' (keep
// recording quietly), 'refuse' (keep recording, with `message`) or 'take'
// (give `shortcut` to `action`).
export function recordedKey(event, table, action) {
  if (event.key === 'Escape') return { outcome: 'end' }
  const shortcut = normalizeShortcut(event)
  if (!shortcut) return { outcome: 'wait' }
  if (event.metaKey || (!event.ctrlKey && !event.altKey && !standaloneKeys.has(shortcut))) {
    return { outcome: 'refuse', message: notAllowed }
  }
  if (shortcutActions.some((other) => other !== action && table[other] === shortcut)) {
    return { outcome: 'refuse', message: inUse }
  }
  return { outcome: 'take', shortcut }
}
