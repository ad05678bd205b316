import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest'
import { userEvent } from 'vitest/browser'
import { nextTick } from 'vue'
import { language } from '../../common/i18n.js'
import { mount } from '../test-support/mount.js'
import StatusBar from './StatusBar.vue'
import { resizeViewport } from './test-support/viewportSize.js'

const startSize = [window.innerWidth, window.innerHeight]
beforeAll(() => resizeViewport(1000, 600))
afterAll(() => resizeViewport(...startSize))

const mounted = []
afterEach(async () => {
  language.value = 'zh'
  await Promise.all(mounted.splice(0).map((bar) => bar.unmount()))
})

function mountBar(props = {}) {
  const handlers = { onBack: vi.fn(), onMarks: vi.fn() }
  const bar = mount(StatusBar, { current: 3, pageCount: 10, ...handlers, ...props }, { width: 900, height: 100 })
  mounted.push(bar)
  const footer = bar.element.querySelector('footer.status-bar')
  return { bar, handlers, footer, part: (selector) => footer.querySelector(selector) }
}

// The visible texts in order, one per control or text of the bar.
function shownTexts(footer) {
  return [...footer.querySelectorAll('.status-page, .status-button, .status-text, .status-local')]
    .filter((element) => element.checkVisibility())
    .map((element) => element.textContent.trim())
}

describe('StatusBar', () => {
  it('shows, in order, the page, the back button while there is a way back, the marks and the local note', async () => {
    const { bar, footer } = mountBar({ textState: true })
    expect(shownTexts(footer)).toEqual(['第 3 页，共 10 页', '我的标记', '支持文字选择与复制', '所有内容仅在本机处理'])
    bar.props.canGoBack = true
    bar.props.current = 4
    await nextTick()
    expect(shownTexts(footer)).toEqual([
      '第 4 页，共 10 页',
      '返回原处',
      '我的标记',
      '支持文字选择与复制',
      '所有内容仅在本机处理',
    ])
    expect(footer.querySelector('.status-back').title).toBe('Alt+←')
    bar.props.canGoBack = false
    await nextTick()
    expect(footer.querySelector('.status-back')).toBeNull()
  })

  it('reports the back and marks buttons and shows the marks as pressed while they are open', async () => {
    const { bar, handlers, part } = mountBar({ canGoBack: true })
    expect(part('.status-marks').getAttribute('aria-pressed')).toBe('false')
    await userEvent.click(part('.status-back'))
    await userEvent.click(part('.status-marks'))
    expect(handlers.onBack).toHaveBeenCalledTimes(1)
    expect(handlers.onMarks).toHaveBeenCalledTimes(1)
    bar.props.marksOpen = true
    await nextTick()
    expect(part('.status-marks').getAttribute('aria-pressed')).toBe('true')
  })

  it.each([
    [true, '支持文字选择与复制', 'Select text to copy'],
    [false, '本页没有文字层，可导出图片', 'No text layer on this page. Export it as an image.'],
    [undefined, null, null],
  ])('text status for a page whose text is %s', async (textState, chinese, english) => {
    const { part } = mountBar({ textState })
    expect(part('.status-text')?.textContent ?? null).toBe(chinese)
    language.value = 'en'
    await nextTick()
    expect(part('.status-text')?.textContent ?? null).toBe(english)
  })

  it('speaks English when asked', async () => {
    language.value = 'en'
    const { footer } = mountBar({ canGoBack: true })
    expect(shownTexts(footer)).toEqual(['Page 3 of 10', 'Go back', 'My marks', 'Local processing'])
    expect(footer.querySelector('.status-back').title).toBe('Alt+←')
  })

  it('is a 28 px line of 9 px muted text with a green local dot', () => {
    const { footer, part } = mountBar()
    const style = getComputedStyle(footer)
    expect([
      footer.getBoundingClientRect().height,
      style.fontSize,
      style.color,
      style.backgroundColor,
      style.borderTop,
    ]).toEqual([28, '9px', 'rgb(147, 160, 179)', 'rgb(249, 251, 254)', '1px solid rgb(221, 228, 238)'])
    const dot = part('.status-dot')
    const box = dot.getBoundingClientRect()
    expect([box.width, box.height, getComputedStyle(dot).backgroundColor]).toEqual([5, 5, 'rgb(109, 185, 149)'])
    expect(part('.status-end').getBoundingClientRect().right).toBeCloseTo(
      footer.getBoundingClientRect().right - parseFloat(style.paddingRight),
      0,
    )
  })

  it('hides the text status and the local note in windows at most 700 px wide', async () => {
    const { footer, part } = mountBar({ textState: false })
    await resizeViewport(701, 600)
    expect(part('.status-end').checkVisibility()).toBe(true)
    await resizeViewport(700, 600)
    expect(part('.status-end').checkVisibility()).toBe(false)
    expect(shownTexts(footer)).toEqual(['第 3 页，共 10 页', '我的标记'])
    await resizeViewport(1000, 600)
    expect(part('.status-end').checkVisibility()).toBe(true)
  })
})
