import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { effectScope, watch } from 'vue'
import { resizeViewport } from './test-support/viewportSize.js'
import { useCompactFlag, useMediaFlag } from './useMediaFlag.js'

const startSize = [window.innerWidth, window.innerHeight]
beforeAll(() => resizeViewport(1200, 700))
afterAll(() => resizeViewport(...startSize))

// Resolves with the flag's next value.
function nextValue(flag) {
  return new Promise((resolve) => {
    const stop = watch(flag, (value) => {
      stop()
      resolve(value)
    })
  })
}

describe('useMediaFlag', () => {
  it('reads the condition when made and follows the window across 1100 px', async () => {
    const scope = effectScope()
    const compact = scope.run(useCompactFlag)
    expect(compact.value).toBe(false)

    const narrowed = nextValue(compact)
    await resizeViewport(1100, 700)
    expect(await narrowed).toBe(true)

    const widened = nextValue(compact)
    await resizeViewport(1101, 700)
    expect(await widened).toBe(false)
    scope.stop()
  })

  it('starts true when the window is already narrow', async () => {
    await resizeViewport(900, 700)
    const scope = effectScope()
    expect(scope.run(useCompactFlag).value).toBe(true)
    scope.stop()
    await resizeViewport(1200, 700)
  })

  // Media lists report a change in the order they were made, so the stopped
  // flag would have changed before the witness's change arrives.
  it('stops following once its scope ends', async () => {
    const stopped = effectScope()
    const left = stopped.run(() => useMediaFlag('(max-width: 1000px)'))
    stopped.stop()
    const live = effectScope()
    const witness = live.run(() => useMediaFlag('(max-width: 1000px)'))

    const changed = nextValue(witness)
    await resizeViewport(950, 700)
    expect(await changed).toBe(true)
    expect(left.value).toBe(false)
    live.stop()
  })
})
