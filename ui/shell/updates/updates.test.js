// The update state inside the desktop program, with the host's side played
// from memory and the clock under the test's control: the stored record, the
// schedule and the install flow.
import { desktopHost, hostEvent } from '../test-support/desktopHost.js'
import { nextTick } from 'vue'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { DAY_MS } from './updateRules.js'
import { createUpdates, runningVersion } from './updates.js'

const realTimeout = globalThis.setTimeout.bind(globalThis)
const start = Date.UTC(2026, 5, 1, 8)

// Waits, on the real clock, for the host's answers to arrive.
async function until(read) {
  for (let tries = 0; tries < 400; tries += 1) {
    if (read()) return
    await new Promise((resolve) => realTimeout(resolve, 5))
  }
  throw new Error('condition not reached')
}

function deferred() {
  const parts = {}
  parts.promise = new Promise((resolve, reject) => Object.assign(parts, { resolve, reject }))
  return parts
}

let host
let stops = []
let instances = []
function storeRecord(fields) {
  localStorage.setItem('vexa-software-updates', JSON.stringify({ installed: runningVersion, ...fields }))
}
const stored = () => JSON.parse(localStorage.getItem('vexa-software-updates'))
const checks = () => host.calls.filter((call) => call.name === 'check_online_update').length
const called = (name) => host.calls.some((call) => call.name === name)
function scheduled(updates) {
  stops.push(updates.startSchedule())
  instances.push(updates)
  return updates
}

beforeEach(() => {
  localStorage.clear()
  host = desktopHost({})
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] })
  vi.setSystemTime(start)
})
// A check still answering when its test ends would store its record in the
// next test's storage.
afterEach(async () => {
  for (const stop of stops.splice(0)) stop()
  await until(() => instances.every((updates) => updates.status.value !== 'checking'))
  instances = []
  vi.useRealTimers()
})

describe('at start', () => {
  it.each([
    ['a version found by this program', runningVersion, '1.2.0', 'available'],
    ['a version found before the program was updated', '0.9.0', '1.2.0', 'idle'],
    ['no version found', runningVersion, null, 'idle'],
  ])('%s gives the status %s', (_, installed, available, status) => {
    storeRecord({ installed, available })
    const updates = createUpdates()
    expect(updates.status.value).toBe(status)
    expect(updates.available.value).toBe(status === 'available' ? available : null)
  })
})

describe('the schedule', () => {
  it('ignores times in the future and checks 2 seconds after the start', async () => {
    storeRecord({ period: 30, checkedAt: start + DAY_MS, attemptedAt: start + 3 * DAY_MS })
    scheduled(createUpdates())
    vi.advanceTimersByTime(1999)
    expect(checks()).toBe(0)
    vi.advanceTimersByTime(1)
    expect(checks()).toBe(1)
  })

  it('checks on the minute, counted from the start, once the day after a failed attempt is over', () => {
    storeRecord({ period: 7, checkedAt: 0, attemptedAt: start - DAY_MS + 30000 })
    scheduled(createUpdates())
    vi.advanceTimersByTime(59999)
    expect(checks()).toBe(0)
    vi.advanceTimersByTime(1)
    expect(checks()).toBe(1)
  })

  it('after a failure asks the feed again only a day later, and after a success a period later', async () => {
    host.refusals.check_online_update = '无法连接更新服务器，请检查网络后重试。'
    storeRecord({ period: 7, checkedAt: start - 8 * DAY_MS, attemptedAt: start - 8 * DAY_MS })
    const updates = scheduled(createUpdates())
    const focus = () => window.dispatchEvent(new Event('focus'))
    vi.advanceTimersByTime(2000)
    await until(() => updates.status.value === 'error')
    expect(updates.statusLine.value).toBe('无法连接更新服务器，请检查网络后重试。')
    expect(stored().attemptedAt).toBe(start + 2000)
    delete host.refusals.check_online_update
    vi.setSystemTime(start + 2000 + DAY_MS - 1)
    focus()
    expect(checks()).toBe(1)
    vi.setSystemTime(start + 2000 + DAY_MS)
    focus()
    expect(checks()).toBe(2)
    await until(() => updates.status.value === 'current')
    expect(stored()).toMatchObject({ checkedAt: start + 2000 + DAY_MS, available: null })
    vi.setSystemTime(start + 2000 + 8 * DAY_MS - 1)
    focus()
    expect(checks()).toBe(2)
  })

  it('stores a changed period and checks when the new one has run out', async () => {
    storeRecord({ period: 30, checkedAt: start - 8 * DAY_MS, attemptedAt: start - 8 * DAY_MS })
    const updates = scheduled(createUpdates())
    vi.advanceTimersByTime(2000)
    expect(checks()).toBe(0)
    updates.period.value = 7
    await nextTick()
    expect(stored().period).toBe(7)
    expect(checks()).toBe(1)
  })

  it('does not check for a success 5 days ago, with a period of 7 or of 30', async () => {
    storeRecord({ period: 7, checkedAt: start - 5 * DAY_MS, attemptedAt: start - 5 * DAY_MS })
    const updates = scheduled(createUpdates())
    vi.advanceTimersByTime(2000)
    updates.period.value = 30
    await nextTick()
    vi.advanceTimersByTime(60000)
    expect(stored().period).toBe(30)
    expect(checks()).toBe(0)
  })

  it.each([
    ['the network coming back', () => window.dispatchEvent(new Event('online'))],
    ['the window gaining focus', () => window.dispatchEvent(new Event('focus'))],
    ['the page becoming visible', () => document.dispatchEvent(new Event('visibilitychange'))],
  ])('checks on %s, and no more once stopped', async (_, happen) => {
    const updates = createUpdates()
    const stop = updates.startSchedule()
    happen()
    expect(checks()).toBe(1)
    await until(() => updates.status.value === 'current')
    stop()
    // A period later a check would be due again.
    vi.setSystemTime(start + 8 * DAY_MS)
    happen()
    expect(checks()).toBe(1)
  })

  it('follows the download progress the host reports while it runs', () => {
    const updates = createUpdates()
    const stop = updates.startSchedule()
    hostEvent('online-update-progress', { received: 2048, total: 4096 })
    expect(updates.progress.value).toEqual({ received: 2048, total: 4096 })
    stop()
    hostEvent('online-update-progress', { received: 4096, total: 4096 })
    expect(updates.progress.value).toEqual({ received: 2048, total: 4096 })
  })
})

describe('checking now', () => {
  it('asks the host once for callers that overlap, and both get its answer', async () => {
    const answer = deferred()
    host.answers.check_online_update = () => answer.promise
    const updates = createUpdates()
    const first = updates.checkNow()
    const second = updates.checkNow()
    expect(updates.status.value).toBe('checking')
    answer.resolve('1.2.0')
    expect(await first).toBe('1.2.0')
    expect(await second).toBe('1.2.0')
    expect(checks()).toBe(1)
    expect(updates.status.value).toBe('available')
    expect(stored()).toMatchObject({ installed: runningVersion, available: '1.2.0', checkedAt: start })
  })
})

describe('the install flow', () => {
  it('always asks the feed and stops at "nothing newer" without installing', async () => {
    const updates = scheduled(createUpdates())
    vi.advanceTimersByTime(2000)
    await until(() => updates.status.value === 'current')
    const beforeInstall = vi.fn()
    await updates.install(beforeInstall)
    expect(checks()).toBe(2)
    expect(updates.status.value).toBe('current')
    expect(updates.statusLine.value).toBe('当前已是最新正式版。')
    expect(called('install_online_update')).toBe(false)
    expect(beforeInstall).not.toHaveBeenCalled()
    expect(updates.installRunning.value).toBe(false)
  })

  it('flushes, downloads with progress and ends installing once the installer has started', async () => {
    host.answers.check_online_update = () => '1.2.0'
    const installed = deferred()
    const order = []
    host.answers.install_online_update = () => {
      order.push('install')
      return installed.promise
    }
    const updates = scheduled(createUpdates())
    updates.progress.value = { received: 99, total: 100 }
    const flow = updates.install(() => order.push('flush'))
    expect(updates.installRunning.value).toBe(true)
    await until(() => updates.status.value === 'downloading')
    expect(updates.progress.value).toEqual({ received: 0, total: null })
    hostEvent('online-update-progress', { received: 12897484, total: null })
    expect(updates.statusLine.value).toBe('正在下载并验证更新 · 12.3 MiB')
    expect(await updates.install(() => order.push('second'))).toBeUndefined()
    installed.resolve(true)
    await flow
    expect(order).toEqual(['flush', 'install'])
    expect(updates.status.value).toBe('installing')
    expect(updates.installRunning.value).toBe(false)
  })

  it('clears the version when the host finds nothing to install after all', async () => {
    host.answers.check_online_update = () => '1.2.0'
    host.answers.install_online_update = () => false
    const updates = createUpdates()
    await updates.install(() => {})
    expect(updates.status.value).toBe('current')
    expect(updates.available.value).toBeNull()
    expect(stored().available).toBeNull()
  })

  it('shows a failure and keeps the version it found', async () => {
    host.answers.check_online_update = () => '1.2.0'
    host.refusals.install_online_update = '请在文件转换完成后更新。'
    const updates = createUpdates()
    await updates.install(() => {})
    expect(updates.status.value).toBe('error')
    expect(updates.statusLine.value).toBe('请在文件转换完成后更新。')
    expect(updates.available.value).toBe('1.2.0')
    expect(updates.installRunning.value).toBe(false)
  })
})
