import { describe, expect, it } from 'vitest'
import { defaultShortcuts } from './persisted.js'
import { decodeShortcuts, normalizeShortcut, shortcuts } from './shortcuts.js'

const key = (init) => new KeyboardEvent('keydown', init)

describe('normalizeShortcut', () => {
  it.each([
    [{ key: '+', code: 'NumpadAdd', ctrlKey: true }, 'Ctrl+='],
    [{ key: '+', code: 'Equal', ctrlKey: true, shiftKey: true }, 'Ctrl+='],
    [{ key: '=', code: 'Equal', ctrlKey: true, shiftKey: true }, 'Ctrl+='],
    [{ key: '=', code: 'Equal', ctrlKey: true }, 'Ctrl+='],
    [{ key: 'o', code: 'KeyO', ctrlKey: true }, 'Ctrl+O'],
    [{ key: 'Tab', code: 'Tab', ctrlKey: true, shiftKey: true }, 'Ctrl+Shift+Tab'],
    [{ key: 'Unidentified', code: 'Tab', ctrlKey: true, shiftKey: true }, 'Ctrl+Shift+Tab'],
    [{ key: 'Unidentified', code: 'KeyQ', ctrlKey: true }, 'Ctrl+Unidentified'],
    [{ key: '-', code: 'Minus', ctrlKey: true }, 'Ctrl+-'],
    [{ key: 'x', code: 'KeyX', altKey: true, ctrlKey: true, shiftKey: true }, 'Ctrl+Alt+Shift+X'],
    [{ key: '!', code: 'Digit1', shiftKey: true }, 'Shift+!'],
    [{ key: 'PageDown', code: 'PageDown' }, 'PageDown'],
    [{ key: 'F5', code: 'F5', metaKey: true }, 'F5'],
    [{ key: 'Control', code: 'ControlLeft', ctrlKey: true }, ''],
    [{ key: 'Shift', code: 'ShiftLeft', shiftKey: true }, ''],
    [{ key: 'Meta', code: 'MetaLeft', metaKey: true }, ''],
    [{ key: 'Dead', code: 'Quote' }, ''],
    [{ key: 'Process', code: 'KeyA' }, ''],
    [{ key: 'a', code: 'KeyA', isComposing: true }, ''],
  ])('%j gives %j', (init, expected) => {
    expect(normalizeShortcut(key(init))).toBe(expected)
  })
})

describe('decodeShortcuts', () => {
  const withDefaults = (changes) => ({ ...defaultShortcuts, ...changes })

  it.each([
    ['nothing stored', null, withDefaults({})],
    ['unreadable JSON', '{"open":', withDefaults({})],
    ['a JSON array', '["Ctrl+O"]', withDefaults({})],
    ['JSON null', 'null', withDefaults({})],
    ['a stored empty string', '{"find":""}', withDefaults({ find: '' })],
    [
      'unknown keys and non-string values',
      '{"zoom":"Ctrl+Z","open":7,"print":"Ctrl+Alt+P"}',
      withDefaults({ print: 'Ctrl+Alt+P' }),
    ],
    [
      'an old table giving Ctrl+W to another action',
      '{"find":"Ctrl+W"}',
      withDefaults({ find: 'Ctrl+W', closeTab: '' }),
    ],
    [
      'an old table giving both tab strings away',
      '{"open":"Ctrl+Tab","fit":"Ctrl+Shift+Tab"}',
      withDefaults({ open: 'Ctrl+Tab', fit: 'Ctrl+Shift+Tab', nextTab: '', previousTab: '' }),
    ],
    [
      'a stored closeTab beside the same string',
      '{"find":"Ctrl+W","closeTab":"Ctrl+W"}',
      withDefaults({ find: 'Ctrl+W', closeTab: 'Ctrl+W' }),
    ],
    ['a string under a key that is no action', '{"other":"Ctrl+W"}', withDefaults({})],
    ['an unchanged full table', JSON.stringify(defaultShortcuts), withDefaults({})],
  ])('%s', (_, text, expected) => {
    expect(decodeShortcuts(text)).toEqual(expected)
  })
})

describe('the shortcut table', () => {
  it('stores all eleven actions after any change', () => {
    shortcuts.find = 'Alt+F'
    expect(JSON.parse(localStorage.getItem('vexa-shortcuts'))).toEqual({ ...defaultShortcuts, find: 'Alt+F' })
    shortcuts.find = defaultShortcuts.find
  })
})
