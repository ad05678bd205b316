import { afterEach, describe, expect, it, vi } from 'vitest'
import { ref } from 'vue'
import { useObservedSet } from './useObservedSet.js'

// Counts the real observers made and those still connected.
const RealObserver = window.IntersectionObserver
let live
function countObservers() {
  live = new Set()
  window.IntersectionObserver = class extends RealObserver {
    constructor(...args) {
      super(...args)
      live.add(this)
    }

    disconnect() {
      live.delete(this)
      super.disconnect()
    }
  }
}
afterEach(() => {
  window.IntersectionObserver = RealObserver
  document.body.querySelectorAll('.observed-root').forEach((element) => element.remove())
})

// A root 100 px high holding ten items 50 px high, keyed 1 to 10.
function scroller() {
  const root = document.createElement('div')
  root.className = 'observed-root'
  root.style.cssText = 'height:100px;overflow:auto'
  for (let key = 1; key <= 10; key += 1) {
    const item = document.createElement('div')
    item.dataset.key = key
    item.style.height = '50px'
    root.append(item)
  }
  document.body.append(root)
  return useObservedSet(ref(root), () => [...root.children], {
    keyOf: (element) => Number(element.dataset.key),
    margin: '30px 0px',
    initial: [1, 2, 3, 4, 5],
  })
}

describe('useObservedSet', () => {
  it('holds the initial keys, then those of the items within the margin', async () => {
    const { visible, observe, disconnect } = scroller()
    expect([...visible]).toEqual([1, 2, 3, 4, 5])
    await observe()
    await vi.waitFor(() => expect([...visible].sort((a, b) => a - b)).toEqual([1, 2, 3]))
    disconnect()
  })

  it('keeps one observer when asked to observe twice before the view updates', async () => {
    countObservers()
    const { observe, disconnect } = scroller()
    const first = observe()
    await observe()
    await first
    expect(live.size).toBe(1)
    disconnect()
    expect(live.size).toBe(0)
  })

  it('starts no observer once disconnected while waiting for the view', async () => {
    countObservers()
    const { observe, disconnect } = scroller()
    const started = observe()
    disconnect()
    await started
    expect(live.size).toBe(0)
  })
})
