// When the page asks the host to start it afresh: only once it has held a
// document and every tab has closed, after a rest with no input, while
// nothing is under way that a new page would lose; saved first, asked once.
import { desktopHost } from '../test-support/desktopHost.js'
import { effectScope, nextTick, ref } from 'vue'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { RENEW_AFTER_MS, usePageRenewal } from './usePageRenewal.js'

let scope
let host
let tabs
let quiet
let saves

function start({ tabsAtStart = 0 } = {}) {
  host = desktopHost({})
  tabs = ref(tabsAtStart)
  quiet = ref(true)
  saves = 0
  scope = effectScope()
  const renewal = scope.run(() =>
    usePageRenewal({ holding: () => tabs.value > 0, quiet: () => quiet.value, flush: () => (saves += 1) }),
  )
  renewal.listen()
}

const asked = () => host.calls.filter((call) => call.kind === 'shell' && call.name === 'renew_page').length
async function pass(ms) {
  await vi.advanceTimersByTimeAsync(ms)
}
async function set(state, value) {
  state.value = value
  await nextTick()
}

beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }))
afterEach(() => {
  scope.stop()
  vi.useRealTimers()
})

describe('renewing the page', () => {
  it('asks once the last tab has closed and the shell has rested, after saving, and only once', async () => {
    start()
    await set(tabs, 2)
    await set(tabs, 0)
    await pass(RENEW_AFTER_MS - 1)
    expect([saves, asked()]).toEqual([0, 0])
    await pass(1)
    expect([saves, asked()]).toEqual([1, 1])

    await set(quiet, false)
    await set(quiet, true)
    await pass(RENEW_AFTER_MS * 4)
    expect(asked()).toBe(1)
  })

  it('counts the tabs the page started with as held', async () => {
    start({ tabsAtStart: 1 })
    await set(tabs, 0)
    await pass(RENEW_AFTER_MS)
    expect(asked()).toBe(1)
  })

  it('never asks for a page that has not held a document', async () => {
    start()
    await set(quiet, false)
    await set(quiet, true)
    await pass(RENEW_AFTER_MS * 4)
    expect([saves, asked()]).toEqual([0, 0])
  })

  it.each(['pointermove', 'pointerdown', 'keydown', 'wheel'])('waits a whole rest again after a %s', async (type) => {
    start()
    await set(tabs, 1)
    await set(tabs, 0)
    await pass(RENEW_AFTER_MS - 100)
    document.dispatchEvent(new Event(type))
    await pass(RENEW_AFTER_MS - 1)
    expect(asked()).toBe(0)
    await pass(1)
    expect(asked()).toBe(1)
  })

  it('waits while something is under way, and a whole rest after it ends', async () => {
    start()
    await set(tabs, 1)
    await set(quiet, false)
    await set(tabs, 0)
    await pass(RENEW_AFTER_MS * 4)
    expect(asked()).toBe(0)
    await set(quiet, true)
    await pass(RENEW_AFTER_MS - 1)
    expect(asked()).toBe(0)
    await pass(1)
    expect(asked()).toBe(1)
  })

  it('does not ask when a document opens during the rest', async () => {
    start()
    await set(tabs, 1)
    await set(tabs, 0)
    await pass(RENEW_AFTER_MS - 1)
    await set(tabs, 1)
    await pass(RENEW_AFTER_MS * 4)
    expect(asked()).toBe(0)
  })

  it('asks again later when the host refused', async () => {
    start()
    host.refusals.renew_page = 'refused'
    await set(tabs, 1)
    await set(tabs, 0)
    await pass(RENEW_AFTER_MS)
    expect(asked()).toBe(1)
    delete host.refusals.renew_page
    await set(tabs, 1)
    await set(tabs, 0)
    await pass(RENEW_AFTER_MS)
    expect(asked()).toBe(2)
  })
})
