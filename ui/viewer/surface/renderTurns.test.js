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

  it('gives an idle turn only after the first draw, while no other draw runs or waits', async () => {
    const turns = createTurns(2, { firstAlone: true })
    const idle = track(turns.takeIdle(live, () => {}))
    await settle()
    expect(idle.settled).toBe(false)
    const first = track(turns.take(live))
    await settle()
    const second = track(turns.take(live))
    first.value()
    await settle()
    expect([second.settled, idle.settled]).toEqual([true, false])
    second.value()
    await settle()
    expect(idle.value).toBeTypeOf('function')
  })

  it('lets a draw asked for during an idle draw start at once, and asks the idle draw to give way', async () => {
    const turns = createTurns(1)
    let yielded = 0
    const idle = track(turns.takeIdle(live, () => (yielded += 1)))
    await settle()
    expect(idle.value).toBeTypeOf('function')
    const wanted = track(turns.take(live))
    await settle()
    expect([wanted.settled, yielded]).toEqual([true, 1])
    const nextIdle = track(turns.takeIdle(live, () => {}))
    idle.value()
    await settle()
    expect(nextIdle.settled).toBe(false)
    wanted.value()
    await settle()
    expect(nextIdle.value).toBeTypeOf('function')
  })

  it('answers an idle request replaced by a newer one, or stale at its turn, with nothing', async () => {
    const turns = createTurns(1)
    const held = track(turns.take(live))
    await settle()
    const older = track(turns.takeIdle(live, () => {}))
    const newer = track(
      turns.takeIdle(
        () => true,
        () => {},
      ),
    )
    await settle()
    expect(older).toEqual({ value: null, settled: true })
    held.value()
    await settle()
    expect(newer).toEqual({ value: null, settled: true })
    const after = track(turns.take(live))
    await settle()
    expect(after.value).toBeTypeOf('function')
  })
})
