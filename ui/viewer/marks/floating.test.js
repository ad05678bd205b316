import { afterEach, describe, expect, it, vi } from 'vitest'
import { userEvent } from 'vitest/browser'
import { nextTick } from 'vue'
import { language } from '../../common/i18n.js'
import { mount } from '../test-support/mount.js'
import OtherVersionNotice from './OtherVersionNotice.vue'
import SelectionBar from './SelectionBar.vue'

const mounted = []
afterEach(async () => {
  language.value = 'zh'
  document.getSelection().removeAllRanges()
  await Promise.all(mounted.splice(0).map((view) => view.unmount()))
})

function show(component, props) {
  const view = mount(component, props)
  mounted.push(view)
  return view
}

// How far an element's bottom edge lies above the window's, and how far its
// centre lies from the window's centre line.
function placeOf(element) {
  const box = element.getBoundingClientRect()
  return {
    above: window.innerHeight - box.bottom,
    offCentre: Math.abs(box.left + box.width / 2 - window.innerWidth / 2),
  }
}

describe('SelectionBar', () => {
  it('floats at the bottom centre, 48 px above the window bottom, white with its border', () => {
    const view = show(SelectionBar, {})
    const bar = view.element.querySelector('.selection-bar')
    const { above, offCentre } = placeOf(bar)
    expect(above).toBeCloseTo(48, 5)
    expect(offCentre).toBeLessThan(1)
    const style = getComputedStyle(bar)
    expect([style.backgroundColor, style.borderTopColor, style.borderTopWidth]).toEqual([
      'rgb(255, 255, 255)',
      'rgb(198, 212, 227)',
      '1px',
    ])
  })

  it('keeps the text selection when pressed, and reports the button', async () => {
    const handlers = { onHighlight: vi.fn(), onNote: vi.fn() }
    const view = show(SelectionBar, handlers)
    const text = document.createElement('p')
    text.textContent = 'words to keep selected'
    view.element.prepend(text)
    document.getSelection().selectAllChildren(text)
    await userEvent.click(view.element.querySelector('.selection-highlight'))
    expect(document.getSelection().toString()).toBe('words to keep selected')
    await userEvent.click(view.element.querySelector('.selection-note'))
    expect(document.getSelection().toString()).toBe('words to keep selected')
    // A press on the bar between its buttons would start a new selection.
    await userEvent.click(view.element.querySelector('.selection-bar'), { position: { x: 1, y: 1 } })
    expect(document.getSelection().toString()).toBe('words to keep selected')
    expect([handlers.onHighlight.mock.calls.length, handlers.onNote.mock.calls.length]).toEqual([1, 1])
  })

  it.each([
    ['zh', ['高亮', '添加便笺']],
    ['en', ['Highlight', 'Add note']],
  ])('reads %s: %j', async (lang, texts) => {
    language.value = lang
    const view = show(SelectionBar, {})
    await nextTick()
    expect([...view.element.querySelectorAll('button')].map((button) => button.textContent.trim())).toEqual(texts)
  })
})

describe('OtherVersionNotice', () => {
  it('stands 42 px above the window bottom, white on dark blue, and reports its dismissal', async () => {
    const onDismiss = vi.fn()
    const view = show(OtherVersionNotice, { onDismiss })
    const notice = view.element.querySelector('.other-version-notice')
    const { above, offCentre } = placeOf(notice)
    expect(above).toBeCloseTo(42, 5)
    expect(offCentre).toBeLessThan(1)
    const style = getComputedStyle(notice)
    expect([style.backgroundColor, style.color]).toEqual(['rgb(38, 63, 89)', 'rgb(255, 255, 255)'])
    expect(parseFloat(style.borderTopLeftRadius)).toBeGreaterThan(0)
    await userEvent.click(notice.querySelector('button'))
    expect(onDismiss).toHaveBeenCalledTimes(1)
  })

  it.each([
    ['zh', '另一个同名版本存有个人标记，请核对当前文档。', '知道了'],
    ['en', 'Another version with this name has marks. Check the current document.', 'Dismiss'],
  ])('reads %s', async (lang, message, button) => {
    language.value = lang
    const view = show(OtherVersionNotice, {})
    await nextTick()
    const notice = view.element.querySelector('.other-version-notice')
    expect([notice.querySelector('span').textContent, notice.querySelector('button').textContent]).toEqual([
      message,
      button,
    ])
  })
})
