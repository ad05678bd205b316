import { describe, expect, it } from 'vitest'
import { defaultShortcuts } from '../../common/persisted.js'
import { inUse, notAllowed, recordedKey } from './shortcutEditor.js'

const key = (init) => new KeyboardEvent('keydown', init)
const table = { ...defaultShortcuts, find: '' }

describe('a key pressed while recording', () => {
  it.each([
    ['F5 for print', 'print', { key: 'F5', code: 'F5' }, { outcome: 'take', shortcut: 'F5' }],
    [
      'PageDown for next, its own shortcut',
      'next',
      { key: 'PageDown', code: 'PageDown' },
      { outcome: 'take', shortcut: 'PageDown' },
    ],
    ['Alt+X for find', 'find', { key: 'x', code: 'KeyX', altKey: true }, { outcome: 'take', shortcut: 'Alt+X' }],
    [
      'Ctrl+Shift+Tab for previousTab, its own shortcut',
      'previousTab',
      { key: 'Tab', code: 'Tab', ctrlKey: true, shiftKey: true },
      { outcome: 'take', shortcut: 'Ctrl+Shift+Tab' },
    ],
    [
      'Ctrl+Alt+Shift+Z for fit',
      'fit',
      { key: 'Z', code: 'KeyZ', ctrlKey: true, altKey: true, shiftKey: true },
      { outcome: 'take', shortcut: 'Ctrl+Alt+Shift+Z' },
    ],
    ['Shift+F5', 'print', { key: 'F5', code: 'F5', shiftKey: true }, { outcome: 'refuse', message: notAllowed }],
    [
      'Shift+PageDown',
      'print',
      { key: 'PageDown', code: 'PageDown', shiftKey: true },
      { outcome: 'refuse', message: notAllowed },
    ],
    ['a letter alone', 'print', { key: 'p', code: 'KeyP' }, { outcome: 'refuse', message: notAllowed }],
    [
      'Shift with a letter',
      'print',
      { key: 'P', code: 'KeyP', shiftKey: true },
      { outcome: 'refuse', message: notAllowed },
    ],
    ['F13', 'print', { key: 'F13', code: 'F13' }, { outcome: 'refuse', message: notAllowed }],
    [
      'Ctrl with the Meta key held',
      'print',
      { key: 'p', code: 'KeyP', ctrlKey: true, metaKey: true },
      { outcome: 'refuse', message: notAllowed },
    ],
    [
      'PageDown for previous, which next holds',
      'previous',
      { key: 'PageDown', code: 'PageDown' },
      { outcome: 'refuse', message: inUse },
    ],
    [
      'Ctrl+O for print, which open holds',
      'print',
      { key: 'o', code: 'KeyO', ctrlKey: true },
      { outcome: 'refuse', message: inUse },
    ],
    [
      'Ctrl+F for print, which find has given up',
      'print',
      { key: 'f', code: 'KeyF', ctrlKey: true },
      { outcome: 'take', shortcut: 'Ctrl+F' },
    ],
    ['Shift alone', 'print', { key: 'Shift', code: 'ShiftLeft', shiftKey: true }, { outcome: 'wait' }],
    [
      'a key of a text composition',
      'print',
      { key: 'a', code: 'KeyA', ctrlKey: true, isComposing: true },
      { outcome: 'wait' },
    ],
    ['Escape', 'print', { key: 'Escape', code: 'Escape' }, { outcome: 'end' }],
    ['Ctrl+Escape', 'print', { key: 'Escape', code: 'Escape', ctrlKey: true }, { outcome: 'end' }],
  ])('%s', (_, action, init, expected) => {
    expect(recordedKey(key(init), table, action)).toEqual(expected)
  })
})
