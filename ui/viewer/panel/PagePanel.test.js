import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest'
import { page as browserPage } from 'vitest/browser'
import { defineComponent, h, nextTick, ref } from 'vue'
import { language } from '../../common/i18n.js'
import { mount } from '../test-support/mount.js'
import { nextPanel } from './panelRules.js'
import { PanelHarness } from './test-support/panelHarness.js'
import PagePanel from './PagePanel.vue'

const mounted = []
const initialViewport = [window.innerWidth, window.innerHeight]
const savedLanguage = language.value
beforeAll(() => browserPage.viewport(1200, 800))
afterAll(() => browserPage.viewport(...initialViewport))
afterEach(async () => {
  language.value = savedLanguage
  await Promise.all(mounted.splice(0).map((harness) => harness.unmount()))
})

function mountPanel(panel, { theme = 'white' } = {}) {
  const selected = []
  const harness = mount(PanelHarness, { theme, panel: { ...panel, onSelect: (list) => selected.push(list) } })
  mounted.push(harness)
  const element = () => harness.element.querySelector('.page-panel')
  return { harness, element, selected }
}

const headText = (element) =>
  [...element.querySelector('.panel-title, .panel-switch').children].map((part) => part.textContent.trim())
const pressed = (element) =>
  [...element.querySelectorAll('.panel-switch button')].map((button) => [
    button.textContent.trim(),
    button.getAttribute('aria-pressed'),
  ])

describe('PagePanel head', () => {
  it.each([
    ['thumbs', 'zh', ['页面缩略图', '12']],
    ['thumbs', 'en', ['Thumbnails', '12']],
    ['results', 'zh', ['查找结果', '65']],
    ['results', 'en', ['Search results', '65']],
    ['outline', 'zh', ['文档目录', '我的标记']],
    ['marks', 'en', ['Contents', 'My marks']],
  ])('%s (%s): %j', async (value, lang, text) => {
    language.value = lang
    const { element } = mountPanel({ value, pageCount: 12, hits: 65 })
    await nextTick()
    expect(headText(element())).toEqual(text)
  })

  it('presses the list shown in the switch row and reports the one chosen', async () => {
    const { harness, element, selected } = mountPanel({ value: 'outline' })
    expect(pressed(element())).toEqual([
      ['文档目录', 'true'],
      ['我的标记', 'false'],
    ])
    element().querySelectorAll('.panel-switch button')[1].click()
    element().querySelectorAll('.panel-switch button')[0].click()
    expect(selected).toEqual(['marks', 'outline'])
    harness.props.panel = { value: 'marks' }
    await nextTick()
    expect(pressed(element())).toEqual([
      ['文档目录', 'false'],
      ['我的标记', 'true'],
    ])
  })

  // A reader's part as far as the panel's rules go: a toolbar button that
  // toggles the outline, and the panel's switch row that selects.
  const ReaderSide = defineComponent({
    setup() {
      const shown = ref('outline')
      return () =>
        h('section', { class: 'reader theme-white', style: 'display:flex;height:400px' }, [
          h('button', {
            class: 'outline-toggle',
            onClick: () => {
              shown.value = nextPanel(shown.value, { toggle: 'outline' })
            },
          }),
          shown.value &&
            h(PagePanel, {
              value: shown.value,
              onSelect: (list) => {
                shown.value = nextPanel(shown.value, { select: list })
              },
            }),
        ])
    },
  })

  it('stays open when the switch row moves to the marks; the outline button then shows the outline and closes it', async () => {
    const harness = mount(ReaderSide, {})
    mounted.push(harness)
    const panel = () => harness.element.querySelector('.page-panel')
    panel().querySelectorAll('.panel-switch button')[1].click()
    await nextTick()
    expect(pressed(panel())).toEqual([
      ['文档目录', 'false'],
      ['我的标记', 'true'],
    ])
    harness.element.querySelector('.outline-toggle').click()
    await nextTick()
    expect(pressed(panel())).toEqual([
      ['文档目录', 'true'],
      ['我的标记', 'false'],
    ])
    harness.element.querySelector('.outline-toggle').click()
    await nextTick()
    expect(panel()).toBeNull()
  })
})

describe('PagePanel width', () => {
  it.each([
    ['thumbnails', { value: 'thumbs' }, 1101, 158],
    ['thumbnails', { value: 'thumbs' }, 1100, 143],
    ['results without hits', { value: 'results', hits: 0 }, 1000, 143],
    ['results with hits', { value: 'results', hits: 3 }, 1000, 240],
    ['marks', { value: 'marks' }, 700, 174],
    ['marks', { value: 'marks' }, 1200, 268],
  ])('%s in a %s px window', async (_, panel, windowWidth, width) => {
    await browserPage.viewport(windowWidth, 800)
    const { element } = mountPanel(panel)
    await nextTick()
    expect(element().getBoundingClientRect().width).toBeCloseTo(width, 1)
  })

  it('follows the window as it is resized', async () => {
    await browserPage.viewport(1101, 800)
    const { element } = mountPanel({ value: 'thumbs' })
    await nextTick()
    expect(element().getBoundingClientRect().width).toBe(158)
    await browserPage.viewport(1100, 800)
    await vi.waitFor(() => expect(element().getBoundingClientRect().width).toBe(143))
  })
})

describe('PagePanel colours', () => {
  it.each([
    ['white', 'rgb(248, 250, 253)', 'rgb(223, 230, 239)'],
    ['warm', 'rgb(247, 243, 233)', 'rgb(223, 230, 239)'],
    ['dark', 'rgb(50, 58, 71)', 'rgb(66, 74, 88)'],
  ])('in the %s theme', (theme, background, border) => {
    const { element } = mountPanel({ value: 'thumbs' }, { theme })
    const style = getComputedStyle(element())
    expect([style.backgroundColor, style.borderRightColor, style.borderRightWidth]).toEqual([background, border, '1px'])
  })

  it('lightens the titles and the switch text in the dark theme', async () => {
    const { harness, element } = mountPanel({ value: 'thumbs' }, { theme: 'dark' })
    expect(getComputedStyle(element().querySelector('.panel-title')).color).toBe('rgb(180, 191, 208)')
    harness.props.panel = { value: 'outline' }
    await nextTick()
    expect(getComputedStyle(element().querySelector('.panel-switch button')).color).toBe('rgb(225, 232, 241)')
  })
})
