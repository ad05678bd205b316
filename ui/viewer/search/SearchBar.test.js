import { afterEach, describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import { page, userEvent } from 'vitest/browser'
import { language } from '../../common/i18n.js'
import { mount } from '../test-support/mount.js'
import SearchBar from './SearchBar.vue'

const mounted = []
afterEach(async () => {
  language.value = 'zh'
  await Promise.all(mounted.splice(0).map((bar) => bar.unmount()))
})

// The bar with the reader's side played by the test: the query written back
// as the bar asks, every event recorded.
function mountBar(props = {}) {
  const reported = []
  const bar = mount(SearchBar, {
    query: '',
    status: '输入关键词开始查找',
    hitCount: 0,
    resultsShown: false,
    'onUpdate:query': (value) => {
      reported.push(['query', value])
      bar.props.query = value
    },
    onStep: (delta) => reported.push(['step', delta]),
    onToggleResults: () => reported.push(['toggleResults']),
    onClose: () => reported.push(['close']),
    ...props,
  })
  mounted.push(bar)
  const field = bar.element.querySelector('.search-field')
  const button = (label) => bar.element.querySelector(`button[aria-label="${label}"]`)
  const resultsButton = bar.element.querySelector('.search-results-toggle')
  return { bar, reported, field, button, resultsButton }
}

describe('SearchBar', () => {
  it('steps with Enter and back with Shift+Enter, keeping the keys from doing anything else', async () => {
    const { bar, reported, field } = mountBar({ hitCount: 3 })
    const prevented = []
    const listener = (event) => prevented.push(event.defaultPrevented)
    document.addEventListener('keydown', listener)
    bar.instance.focus()
    expect(document.activeElement).toBe(field)
    await userEvent.keyboard('{Enter}')
    await userEvent.keyboard('{Shift>}{Enter}{/Shift}')
    document.removeEventListener('keydown', listener)
    expect(reported).toEqual([
      ['step', 1],
      ['step', -1],
    ])
    expect(prevented).toEqual([true, false, true])
  })

  it('reports the query as typed, and only once an input method has finished composing', async () => {
    const { reported, field } = mountBar()
    await userEvent.fill(field, 'needle')
    expect(reported).toEqual([['query', 'needle']])
    reported.length = 0
    field.dispatchEvent(new CompositionEvent('compositionstart'))
    field.value = 'zhong'
    field.dispatchEvent(new InputEvent('input'))
    field.dispatchEvent(
      new KeyboardEvent('keydown', { key: 'Enter', isComposing: true, bubbles: true, cancelable: true }),
    )
    expect(reported).toEqual([])
    field.value = '中'
    field.dispatchEvent(new CompositionEvent('compositionend'))
    expect(reported).toEqual([['query', '中']])
  })

  it('disables the results and the match buttons without hits, never the close button', async () => {
    const { bar, reported, button, resultsButton } = mountBar()
    const controls = () => [resultsButton, button('上一处匹配'), button('下一处匹配'), button('关闭搜索')]
    expect(controls().map((control) => control.disabled)).toEqual([true, true, true, false])
    bar.props.hitCount = 1
    await nextTick()
    expect(controls().map((control) => control.disabled)).toEqual([false, false, false, false])
    for (const control of controls()) await userEvent.click(control)
    expect(reported).toEqual([['toggleResults'], ['step', -1], ['step', 1], ['close']])
  })

  it('shows the results button pressed while the panel shows the results', async () => {
    const { bar, resultsButton } = mountBar({ hitCount: 2 })
    expect(resultsButton.getAttribute('aria-pressed')).toBe('false')
    bar.props.resultsShown = true
    await nextTick()
    expect(resultsButton.getAttribute('aria-pressed')).toBe('true')
  })

  it('tells the status as a polite live region', async () => {
    const { bar } = mountBar({ status: '检索 3/20 页' })
    const region = bar.element.querySelector('[role="status"]')
    expect([region.getAttribute('aria-live'), region.textContent]).toEqual(['polite', '检索 3/20 页'])
    bar.props.status = '第 1 / 2 处'
    await nextTick()
    expect(region.textContent).toBe('第 1 / 2 处')
  })

  it.each([
    ['zh', '搜索文档文字', ['结果列表', '上一处匹配', '下一处匹配', '关闭搜索']],
    ['en', 'Search document', ['Results', 'Previous match', 'Next match', 'Close search']],
  ])('speaks %s', async (lang, fieldText, controls) => {
    language.value = lang
    const { bar, field } = mountBar()
    await nextTick()
    expect([field.placeholder, field.getAttribute('aria-label')]).toEqual([fieldText, fieldText])
    const [results, ...labelled] = bar.element.querySelectorAll('button')
    expect([results.textContent.trim(), ...labelled.map((control) => control.getAttribute('aria-label'))]).toEqual(
      controls,
    )
  })

  describe('the field width', () => {
    afterEach(() => page.viewport(414, 896))

    it.each([
      [1280, 230],
      [951, 230],
      [950, 230],
      [701, 230],
      [700, 154],
      [500, 110],
    ])('in a window %i px wide is %f px', async (width, fieldWidth) => {
      await page.viewport(width, 700)
      const { field } = mountBar()
      expect(field.getBoundingClientRect().width).toBeCloseTo(fieldWidth, 1)
    })
  })

  it('has the look of the bar under the toolbar', () => {
    const { bar } = mountBar()
    const look = getComputedStyle(bar.element.querySelector('.search-bar'))
    expect([look.backgroundColor, look.borderBottom, look.fontSize, look.color]).toEqual([
      'rgb(248, 251, 255)',
      '1px solid rgb(224, 232, 243)',
      '11px',
      'rgb(123, 140, 163)',
    ])
  })
})
