import { describe, expect, it } from 'vitest'
import { createTurns } from './renderTurns.js'

const live = () => false
// Settles the promise queue so that every turn that can be given has been.
const settle = () => new Promise((resolve) => setTimeout(resolve, 0))

function track(promise) {
  const state = { value: undefined, settled: false }
  promise.then((value) => Object.assign(state, { value, settled: true }))
  return state
}

describe('render turns', () => {
  it('gives as many turns as its limit and the next one when a turn is released', async () => {
    const turns = createTurns(2)
    const [first, second, third] = [track(turns.take(live)), track(turns.take(live)), track(turns.take(live))]
    await settle()
    expect([first.settled, second.settled, third.settled]).toEqual([true, true, false])
    first.value()
    await settle()
    expect(third.value).toBeTypeOf('function')
  })

  it('lets the first draw run alone, then gives all its turns', async () => {
    const turns = createTurns(2, { firstAlone: true })
    const [first, second, third] = [track(turns.take(live)), track(turns.take(live)), track(turns.take(live))]
    await settle()
    expect([first.settled, second.settled, third.settled]).toEqual([true, false, false])
    first.value()
    await settle()
    expect([second.settled, third.settled]).toEqual([true, true])
    const fourth = track(turns.take(live))
    second.value()
    await settle()
    expect(fourth.settled).toBe(true)
  })

  it('gives a free turn to the newest request first', async () => {
    const turns = createTurns(1)
    const held = track(turns.take(live))
    await settle()
    const older = track(turns.take(live))
    const newer = track(turns.take(live))
    held.value()
    await settle()
    expect([older.settled, newer.settled]).toEqual([false, true])
    newer.value()
    await settle()
    expect(older.value).toBeTypeOf('function')
  })

  it('answers a request that went stale while it waited with nothing, without using a turn', async () => {
    const turns = createTurns(1)
    const held = track(turns.take(live))
    await settle()
    const older = track(turns.take(live))
    const gone = track(turns.take(() => true))
    held.value()
    await settle()
    expect(gone).toEqual({ value: null, settled: true })
    expect(older.value).toBeTypeOf('function')
  })

  it('frees one turn however often the same turn is released', async () => {
    const turns = createTurns(2)
    const first = track(turns.take(live))
    track(turns.take(live))
    await settle()
    const third = track(turns.take(live))
    const fourth = track(turns.take(live))
    first.value()
    first.value()
    await settle()
    expect([third.settled, fourth.settled]).toEqual([false, true])
  })
})
