import { describe, expect, it } from 'vitest'
import { decodeHistorySettings, decodeRecent, decodeSession, plannedWrites } from './history.js'

const entry = (n) => ({ name: `f${n}.pdf`, path: `/docs/f${n}.pdf`, time: '2026-01-01T00:00:00.000Z', pages: n })

describe('decodeHistorySettings', () => {
  it.each([
    [null, null, true, false],
    ['false', 'true', false, false],
    ['true', 'true', true, true],
    ['garbage', 'yes', true, false],
    [null, 'true', true, true],
  ])('history %j, restore %j', (history, restore, enabled, restoring) => {
    expect(decodeHistorySettings(history, restore)).toEqual({ historyEnabled: enabled, restoreTabs: restoring })
  })
})

describe('decodeRecent', () => {
  const fifteen = Array.from({ length: 15 }, (_, i) => entry(i + 1))
  it.each([
    ['15 valid entries keep the first 12', JSON.stringify(fifteen), true, fifteen.slice(0, 12)],
    [
      'invalid entries are dropped before counting',
      JSON.stringify([
        { ...entry(1), time: undefined },
        { ...entry(2), path: '' },
        'x',
        null,
        [entry(3)],
        { ...entry(4), name: 4 },
        entry(5),
      ]),
      true,
      [entry(5)],
    ],
    ['history off reads nothing', JSON.stringify([entry(1)]), false, []],
    ['missing', null, true, []],
    ['unreadable', '[{', true, []],
    ['not an array', JSON.stringify({ 0: entry(1) }), true, []],
  ])('%s', (_, text, enabled, expected) => {
    expect(decodeRecent(text, enabled)).toEqual(expected)
  })
})

describe('decodeSession', () => {
  const empty = { files: [], active: '' }
  const files = [entry(1), { name: 'x', path: '' }, { path: '/a.pdf' }, 3, entry(2)]
  it.each([
    [
      'valid files and active',
      JSON.stringify({ active: '/docs/f2.pdf', files }),
      true,
      true,
      { files: [entry(1), entry(2)], active: '/docs/f2.pdf' },
    ],
    [
      'an active that is no string',
      JSON.stringify({ active: 5, files: [entry(1)] }),
      true,
      true,
      { files: [entry(1)], active: '' },
    ],
    ['files that are no array', JSON.stringify({ active: '/a.pdf', files: {} }), true, true, empty],
    ['restore off', JSON.stringify({ active: '', files: [entry(1)] }), true, false, empty],
    ['history off', JSON.stringify({ active: '', files: [entry(1)] }), false, true, empty],
    ['missing', null, true, true, empty],
    ['unreadable', '{"files":[', true, true, empty],
  ])('%s', (_, text, enabled, restore, expected) => {
    expect(decodeSession(text, enabled, restore)).toEqual(expected)
  })
})

describe('plannedWrites', () => {
  const slot = (n, extra = {}) => ({
    id: `id${n}`,
    name: `f${n}.pdf`,
    path: `/docs/f${n}.pdf`,
    remember: true,
    pages: n,
    fingerprint: `fp${n}`,
    revision: `["r${n}",${n}]`,
    position: { page: n },
    file: { pdf: 'not stored' },
    ...extra,
  })
  const stored = (text) => (text === null ? null : JSON.parse(text))
  const writesOf = (state) => Object.fromEntries(plannedWrites(state).map(([key, text]) => [key, stored(text)]))

  it('writes settings, recent list and the remembered tabs with a path', () => {
    const tabs = [slot(1), slot(2, { path: '' }), slot(3, { remember: false }), slot(4)]
    const writes = writesOf({ enabled: true, restore: true, recent: [entry(1)], slots: tabs, active: tabs[3] })
    expect(writes).toEqual({
      'vexa-history-enabled': true,
      'vexa-restore-tabs': true,
      'vexa-recent': [entry(1)],
      'vexa-reading-session': {
        active: '/docs/f4.pdf',
        files: [1, 4].map((n) => ({
          name: `f${n}.pdf`,
          path: `/docs/f${n}.pdf`,
          pages: n,
          fingerprint: `fp${n}`,
          revision: `["r${n}",${n}]`,
          position: { page: n },
        })),
      },
    })
  })

  it.each([
    [
      'an active tab that does not qualify stores an empty active',
      { enabled: true, restore: true, recent: [], slots: [slot(1), slot(2, { remember: false })], active: 1 },
      { recent: null, active: '' },
    ],
    [
      'only browser-file tabs remove the session',
      { enabled: true, restore: true, recent: [entry(1)], slots: [slot(1, { path: '' })], active: 0 },
      { recent: [entry(1)], session: null },
    ],
    [
      'restore off removes the session',
      { enabled: true, restore: false, recent: [entry(1)], slots: [slot(1)], active: 0 },
      { recent: [entry(1)], session: null },
    ],
    [
      'history off removes both',
      { enabled: false, restore: false, recent: [entry(1)], slots: [slot(1)], active: 0 },
      { recent: null, session: null },
    ],
  ])('%s', (_, state, expected) => {
    const writes = writesOf({ ...state, active: state.slots[state.active] })
    expect(writes['vexa-recent']).toEqual(expected.recent)
    if ('session' in expected) expect(writes['vexa-reading-session']).toBeNull()
    if ('active' in expected) expect(writes['vexa-reading-session'].active).toBe(expected.active)
    expect(writes['vexa-history-enabled']).toBe(state.enabled)
    expect(writes['vexa-restore-tabs']).toBe(state.restore)
  })
})
