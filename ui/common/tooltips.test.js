import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installTooltips, SHOW_DELAY, tooltipPlace } from './tooltips.js'

describe('where a tooltip stands', () => {
  const view = { width: 1000, height: 700 }
  const size = { width: 100, height: 24 }
  const anchor = (left, top, width = 28, height = 28) => ({
    left,
    top,
    width,
    height,
    right: left + width,
    bottom: top + height,
  })
  it.each([
    ['centred below its control', anchor(500, 100), { left: 464, top: 134 }],
    ['kept off the left edge', anchor(0, 100), { left: 6, top: 134 }],
    ['kept off the right edge', anchor(980, 100), { left: 894, top: 134 }],
    ['below when it just fits', anchor(500, 636), { left: 464, top: 670 }],
    ['above when a pixel short below', anchor(500, 637), { left: 464, top: 607 }],
    ['never above the window', anchor(500, 10, 28, 680), { left: 464, top: 6 }],
  ])('%s', (_, control, place) => {
    expect(tooltipPlace(control, size, view)).toEqual(place)
  })
})

describe('the page tooltips', () => {
  let end
  let button
  const tip = () => document.querySelector('.page-tooltip')
  const shown = () => tip().matches(':popover-open')
  const pointer = (type, target, relatedTarget = null) =>
    target.dispatchEvent(new PointerEvent(type, { bubbles: true, relatedTarget }))

  beforeEach(() => {
    vi.useFakeTimers()
    end = installTooltips()
    document.body.insertAdjacentHTML(
      'beforeend',
      '<button id="zoom" title="放大"><span>+</span></button><p id="away">x</p>',
    )
    button = document.querySelector('#zoom')
  })
  afterEach(() => {
    end()
    document.querySelector('#zoom').remove()
    document.querySelector('#away').remove()
    vi.useRealTimers()
  })

  it('holds the title while the pointer is over its control, shows it after the delay and gives it back on leaving', () => {
    pointer('pointerover', button.firstChild)
    expect(button.hasAttribute('title')).toBe(false)
    vi.advanceTimersByTime(SHOW_DELAY - 1)
    expect(shown()).toBe(false)
    vi.advanceTimersByTime(1)
    expect(shown()).toBe(true)
    expect(tip().textContent).toBe('放大')
    // Moving within the control changes nothing.
    pointer('pointerout', button.firstChild, button)
    pointer('pointerover', button)
    expect(shown()).toBe(true)
    pointer('pointerout', button, document.querySelector('#away'))
    expect(shown()).toBe(false)
    expect(button.getAttribute('title')).toBe('放大')
  })

  it.each([
    ['a press', () => pointer('pointerdown', button)],
    ['a key', () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))],
    ['the wheel', () => button.dispatchEvent(new WheelEvent('wheel', { bubbles: true, deltaY: 10 }))],
  ])('goes on %s and stays away until the pointer comes again', (_, act) => {
    pointer('pointerover', button)
    vi.advanceTimersByTime(SHOW_DELAY)
    expect(shown()).toBe(true)
    act()
    expect(shown()).toBe(false)
    vi.advanceTimersByTime(SHOW_DELAY * 4)
    expect(shown()).toBe(false)
    expect(button.hasAttribute('title')).toBe(false)
    pointer('pointerout', button, document.querySelector('#away'))
    pointer('pointerover', button)
    vi.advanceTimersByTime(SHOW_DELAY)
    expect(shown()).toBe(true)
  })

  it('a press before the delay keeps it from showing', () => {
    pointer('pointerover', button)
    pointer('pointerdown', button)
    vi.advanceTimersByTime(SHOW_DELAY)
    expect(shown()).toBe(false)
  })

  it('holds a title that changes while the pointer is over it, and shows the new text', async () => {
    pointer('pointerover', button)
    vi.advanceTimersByTime(SHOW_DELAY)
    button.setAttribute('title', '放大 (Ctrl+=)')
    await vi.waitFor(() => expect(button.hasAttribute('title')).toBe(false))
    expect(tip().textContent).toBe('放大 (Ctrl+=)')
    pointer('pointerout', button, document.querySelector('#away'))
    expect(button.getAttribute('title')).toBe('放大 (Ctrl+=)')
  })
})
