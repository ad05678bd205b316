// When the settings dialog is laid out unseen: once, a moment after the
// page's start has ended, and not at all once the user has opened it.
import { effectScope, nextTick, ref } from 'vue'
import { afterEach, beforeEach, expect, it, vi } from 'vitest'
import { useSettingsWarmUp, WARM_UP_DELAY_MS } from './useSettingsWarmUp.js'

let scope
beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }))
afterEach(() => {
  scope.stop()
  vi.useRealTimers()
})

function warmUp({ started = false, open = false } = {}) {
  const startedFlag = ref(started)
  const settingsOpen = ref(open)
  scope = effectScope()
  const parts = scope.run(() => useSettingsWarmUp({ started: () => startedFlag.value, settingsOpen }))
  return { ...parts, startedFlag, settingsOpen }
}

it.each([
  ['just before the delay', WARM_UP_DELAY_MS - 1, false],
  ['at the delay', WARM_UP_DELAY_MS, true],
])('after the start has ended, %s: pending %s', (_, elapsed, pending) => {
  const parts = warmUp({ started: true })
  vi.advanceTimersByTime(elapsed)
  expect(parts.pending.value).toBe(pending)
})

it('waits for the start to end, counts the delay from then, and runs once', async () => {
  const parts = warmUp()
  vi.advanceTimersByTime(WARM_UP_DELAY_MS * 3)
  expect(parts.pending.value).toBe(false)
  parts.startedFlag.value = true
  await nextTick()
  vi.advanceTimersByTime(WARM_UP_DELAY_MS - 1)
  expect(parts.pending.value).toBe(false)
  vi.advanceTimersByTime(1)
  expect(parts.pending.value).toBe(true)
  parts.finish()
  expect(parts.pending.value).toBe(false)
  parts.startedFlag.value = false
  await nextTick()
  parts.startedFlag.value = true
  await nextTick()
  vi.advanceTimersByTime(WARM_UP_DELAY_MS * 3)
  expect(parts.pending.value).toBe(false)
})

it.each([
  ['before the delay has passed', WARM_UP_DELAY_MS - 1],
  ['while it is pending', WARM_UP_DELAY_MS],
])('is given up when the user opens the dialog %s', async (_, elapsed) => {
  const parts = warmUp({ started: true })
  vi.advanceTimersByTime(elapsed)
  parts.settingsOpen.value = true
  await nextTick()
  expect(parts.pending.value).toBe(false)
  parts.settingsOpen.value = false
  await nextTick()
  vi.advanceTimersByTime(WARM_UP_DELAY_MS * 3)
  expect(parts.pending.value).toBe(false)
})
