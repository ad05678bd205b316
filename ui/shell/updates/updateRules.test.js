import { describe, expect, it } from 'vitest'
import {
  DAY_MS,
  decodeUpdateRecord,
  downloadPercent,
  encodeUpdateRecord,
  shouldCheckAutomatically,
  shownVersion,
  updateStatusLine,
} from './updateRules.js'

const record = (fields) => JSON.stringify({ installed: '1.0.1', period: 7, checkedAt: 5, attemptedAt: 6, ...fields })

describe('decodeUpdateRecord', () => {
  it.each([
    ['nothing stored', null, { period: 7, lastSuccess: 0, lastAttempt: 0, available: null }],
    ['unreadable JSON', '{"period":', { period: 7, lastSuccess: 0, lastAttempt: 0, available: null }],
    ['a stored null', 'null', { period: 7, lastSuccess: 0, lastAttempt: 0, available: null }],
    [
      'a full record',
      record({ period: 30, available: '1.2.0' }),
      { period: 30, lastSuccess: 5, lastAttempt: 6, available: '1.2.0' },
    ],
    [
      'a version found before the program was updated',
      record({ installed: '1.0.0', available: '1.0.1' }),
      { period: 7, lastSuccess: 5, lastAttempt: 6, available: null },
    ],
    ['a period that is neither 7 nor 30', record({ period: 14 }), { period: 7 }],
    ['a period of 30 as text', record({ period: '30' }), { period: 7 }],
    ['times that are no numbers', record({ checkedAt: '5', attemptedAt: null }), { lastSuccess: 0, lastAttempt: 0 }],
    ['an available version that is no text', record({ available: 12 }), { available: null }],
    ['an empty available version', record({ available: '' }), { available: null }],
  ])('%s', (_, text, expected) => {
    expect(decodeUpdateRecord(text, '1.0.1')).toMatchObject(expected)
  })

  it('reads back what it writes', () => {
    const state = { period: 30, lastSuccess: 1700000000000, lastAttempt: 1700000001000, available: '1.1.0' }
    const text = encodeUpdateRecord(state, '1.0.1')
    expect(JSON.parse(text)).toEqual({
      installed: '1.0.1',
      period: 30,
      checkedAt: 1700000000000,
      attemptedAt: 1700000001000,
      available: '1.1.0',
    })
    expect(decodeUpdateRecord(text, '1.0.1')).toEqual(state)
  })
})

describe('shouldCheckAutomatically', () => {
  const now = Date.UTC(2026, 5, 1)
  const ago = (days) => now - days * DAY_MS
  it.each([
    ['never checked', { period: 7, lastSuccess: 0, lastAttempt: 0 }, true],
    ['a success 5 days ago, period 7', { period: 7, lastSuccess: ago(5), lastAttempt: ago(5) }, false],
    ['a success 5 days ago, period 30', { period: 30, lastSuccess: ago(5), lastAttempt: ago(5) }, false],
    ['a success 8 days ago, period 7', { period: 7, lastSuccess: ago(8), lastAttempt: ago(8) }, true],
    ['a success 8 days ago, period 30', { period: 30, lastSuccess: ago(8), lastAttempt: ago(8) }, false],
    [
      'a success 8 days ago and an attempt 23 hours ago',
      { period: 7, lastSuccess: ago(8), lastAttempt: ago(23 / 24) },
      false,
    ],
    [
      'a success 8 days ago and an attempt 25 hours ago',
      { period: 7, lastSuccess: ago(8), lastAttempt: ago(25 / 24) },
      true,
    ],
    ['a success exactly one period ago', { period: 7, lastSuccess: ago(7), lastAttempt: ago(7) }, true],
    ['only a failed attempt an hour ago', { period: 7, lastSuccess: 0, lastAttempt: ago(1 / 24) }, false],
    ['times in the future', { period: 30, lastSuccess: now + DAY_MS, lastAttempt: now + 1000 }, true],
  ])('%s', (_, times, expected) => {
    expect(shouldCheckAutomatically(times, now)).toBe(expected)
  })
})

describe('the download', () => {
  it.each([
    [{ received: 0, total: null }, null],
    [{ received: 500, total: 0 }, null],
    [{ received: 999, total: 1000 }, 99],
    [{ received: 1000, total: 1000 }, 100],
    [{ received: 1500, total: 1000 }, 100],
  ])('%j is %j percent', (progress, percent) => {
    expect(downloadPercent(progress)).toBe(percent)
  })
})

describe('updateStatusLine', () => {
  const state = (fields) => ({
    status: 'idle',
    available: null,
    errorText: '',
    progress: { received: 0, total: null },
    ...fields,
  })
  it.each([
    [state({}), '', ''],
    [state({ status: 'checking' }), '正在检查正式发布版本…', 'Checking for a published update…'],
    [state({ status: 'current' }), '当前已是最新正式版。', 'You have the latest stable version.'],
    [state({ status: 'available', available: '1.2.0' }), '发现新版本 1.2.0', 'Update available: 1.2.0'],
    [
      state({ status: 'downloading', progress: { received: 12897484, total: null } }),
      '正在下载并验证更新 · 12.3 MiB',
      'Downloading and verifying the update · 12.3 MiB',
    ],
    [
      state({ status: 'downloading', progress: { received: 300, total: 400 } }),
      '正在下载并验证更新 · 75%',
      'Downloading and verifying the update · 75%',
    ],
    [state({ status: 'installing' }), '正在安装，阅读器将重新打开。', 'Installing. The reader will reopen.'],
    [
      state({ status: 'error', errorText: '请在文件转换完成后更新。' }),
      '请在文件转换完成后更新。',
      'Wait for the conversion to finish before updating.',
    ],
    [
      state({ status: 'error', errorText: '更新服务器返回 HTTP 503' }),
      '更新服务器返回 HTTP 503',
      'The update server returned HTTP 503.',
    ],
  ])('%j', (fields, chinese, english) => {
    expect(updateStatusLine(fields, 'zh')).toBe(chinese)
    expect(updateStatusLine(fields, 'en')).toBe(english)
  })
})

it.each([
  ['1.0.1', '1.0.1'],
  ['1.2.0', '1.2'],
  ['2.10', '2.10'],
])('the version %s is shown as %s', (version, shown) => {
  expect(shownVersion(version)).toBe(shown)
})
