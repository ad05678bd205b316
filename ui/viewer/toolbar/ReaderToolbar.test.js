import { afterAll, afterEach, describe, expect, it, vi } from 'vitest'
import { userEvent } from 'vitest/browser'
import { h, nextTick } from 'vue'
import { language } from '../../common/i18n.js'
import { defaultShortcuts } from '../../common/persisted.js'
import { shortcuts } from '../../common/shortcuts.js'
import { mount } from '../test-support/mount.js'
import ReaderToolbar from './ReaderToolbar.vue'
import { resizeViewport } from './test-support/viewportSize.js'

const startSize = [window.innerWidth, window.innerHeight]
afterAll(() => resizeViewport(...startSize))

const mounted = []
afterEach(async () => {
  language.value = 'zh'
  Object.assign(shortcuts, defaultShortcuts)
  await Promise.all(mounted.splice(0).map((bar) => bar.unmount()))
})

const events = ['onGo', 'onExpect', 'onZoom', 'onFit', 'onLayout', 'onTheme', 'onRotate', 'onPanel', 'onFind']

// The bar across a window `width` px wide, with the shell's selector in its middle.
async function mountBar(width, props = {}) {
  await resizeViewport(width, 700)
  const handlers = Object.fromEntries(events.map((name) => [name, vi.fn()]))
  const Bar = {
    props: ['bar'],
    setup: (own) => () => h(ReaderToolbar, own.bar, () => h('nav', { class: 'modes-stand-in' }, 'modes')),
  }
  const view = mount(
    Bar,
    {
      bar: {
        current: 3,
        pageField: 3,
        pageCount: 10,
        scale: 1,
        mode: 'continuous',
        theme: 'white',
        panel: '',
        compact: width <= 1100,
        ...handlers,
        ...props,
      },
    },
    { width, height: 200 },
  )
  mounted.push(view)
  const bar = view.element.querySelector('.reader-toolbar')
  return { view, bar, handlers, part: (selector) => bar.querySelector(selector) }
}

const shown = (element) => Boolean(element?.checkVisibility())
// The accessible name of each control of a group, in order.
function controlNames(group) {
  return [...group.querySelectorAll('button, input, select')]
    .filter((control) => shown(control) && !control.closest('.view-menu-panel'))
    .map((control) => control.getAttribute('aria-label') ?? control.textContent.trim())
}

describe('ReaderToolbar', () => {
  it('holds every control of both groups, in order', async () => {
    const { bar } = await mountBar(1300)
    const [navigation, view] = bar.querySelectorAll('[role="group"]')
    expect(navigation.getAttribute('aria-label')).toBe('页面导航')
    expect(controlNames(navigation)).toEqual(['页面缩略图', '目录 / 书签', '上一页', '页码', '下一页', '阅读布局'])
    expect(view.getAttribute('aria-label')).toBe('阅读视图')
    expect(controlNames(view)).toEqual(['缩小', '放大', '适页', '适宽', '搜索', '顺时针旋转', '护眼模式'])
    expect(bar.querySelector('.page-count').textContent).toBe('/ 10')
  })

  it.each([
    [1201, true],
    [1200, false],
  ])('in a %i px window shows the fit labels: %s, and keeps their names', async (width, labelled) => {
    const { part } = await mountBar(width)
    for (const [selector, name] of [
      ['.fit-page', '适页'],
      ['.fit-width', '适宽'],
    ]) {
      expect(shown(part(`${selector} > span`))).toBe(labelled)
      expect(part(selector).getAttribute('aria-label')).toBe(name)
    }
  })

  it.each([
    [851, 1],
    [850, 2],
  ])('in a %i px window lays the bar out in %i rows', async (width, rows) => {
    const { bar, part } = await mountBar(width)
    const [navigation, view] = [...bar.querySelectorAll('[role="group"]')].map((group) => group.getBoundingClientRect())
    const middle = part('.toolbar-middle').getBoundingClientRect()
    expect(navigation.top).toBe(view.top)
    if (rows === 1) {
      expect(bar.getBoundingClientRect().height).toBe(48)
      expect(middle.left).toBeGreaterThanOrEqual(navigation.right)
      expect(middle.right).toBeLessThanOrEqual(view.left)
    } else {
      expect([navigation.height, view.height]).toEqual([48, 48])
      expect(middle.top).toBeGreaterThanOrEqual(navigation.bottom)
      expect(view.right).toBeCloseTo(bar.getBoundingClientRect().right - 12, 0)
    }
  })

  it('moves layout, rotation and theme into the view menu when compact', async () => {
    const { bar, part, handlers } = await mountBar(1000, { mode: 'double', theme: 'dark' })
    const [navigation, view] = bar.querySelectorAll('[role="group"]')
    expect(controlNames(navigation)).toEqual(['页面缩略图', '目录 / 书签', '上一页', '页码', '下一页'])
    expect(controlNames(view)).toEqual(['缩小', '放大', '适页', '适宽', '搜索', '视图设置'])
    await userEvent.click(part('.view-menu-toggle'))
    const menu = part('.view-menu-panel')
    expect([...menu.querySelectorAll('select')].map((list) => list.value)).toEqual(['double', 'dark'])
    await userEvent.selectOptions(menu.querySelector('select[aria-label="护眼模式"]'), 'warm')
    await userEvent.click(menu.querySelector('.view-menu-rotate'))
    expect(handlers.onTheme).toHaveBeenCalledWith('warm')
    expect(handlers.onRotate).toHaveBeenCalledTimes(1)
  })

  it('presses the panel button of the list shown and reports the list asked for', async () => {
    const { view, part, handlers } = await mountBar(1300, { panel: 'thumbs' })
    const pressed = () =>
      [...view.element.querySelectorAll('.panel-toggle')].map((button) => button.getAttribute('aria-pressed'))
    expect(pressed()).toEqual(['true', 'false'])
    view.props.bar = { ...view.props.bar, panel: 'outline' }
    await nextTick()
    expect(pressed()).toEqual(['false', 'true'])
    view.props.bar = { ...view.props.bar, panel: 'results' }
    await nextTick()
    expect(pressed()).toEqual(['false', 'false'])
    await userEvent.click(part('[aria-label="目录 / 书签"]'))
    await userEvent.click(part('[aria-label="页面缩略图"]'))
    expect(handlers.onPanel.mock.calls).toEqual([['outline'], ['thumbs']])
  })

  it.each([
    ['the default keys', {}, '适合页面 (Ctrl+0)', '搜索 (Ctrl+F)'],
    ['changed keys', { fit: 'Ctrl+9', find: 'Alt+S' }, '适合页面 (Ctrl+9)', '搜索 (Alt+S)'],
    ['unassigned keys', { fit: '', find: '' }, '适合页面 ()', '搜索 ()'],
  ])('names %s in the fit and find tooltips', async (_, keys, fitTip, findTip) => {
    Object.assign(shortcuts, keys)
    const { part } = await mountBar(1300)
    expect(part('.fit-page').title).toBe(fitTip)
    expect(part('.find-button').title).toBe(findTip)
  })

  it('shows the zoom as a whole percentage and reports the controls used', async () => {
    const { part, handlers } = await mountBar(1300, { scale: 0.7743 })
    expect(part('.zoom-value').textContent.trim()).toBe('77%')
    await userEvent.click(part('.find-button'))
    await userEvent.click(part('.fit-width'))
    await userEvent.click(part('[aria-label="放大"]'))
    expect(handlers.onFind).toHaveBeenCalledTimes(1)
    expect(handlers.onFit).toHaveBeenCalledWith('width')
    expect(handlers.onZoom).toHaveBeenCalledWith(0.1)
  })

  it.each([
    ['typed and left', '7', [['7']]],
    ['typed with Enter and left', '7{Enter}', [['7']]],
    ['typed with Enter, typed again and left', '7{Enter}{Backspace}5', [['7'], ['5']]],
  ])('goes to the page field value %s once for each edit', async (_, keys, gone) => {
    const { part, handlers } = await mountBar(1300)
    await userEvent.click(part('.page-field'))
    await userEvent.keyboard('{Backspace}')
    await userEvent.keyboard(keys)
    // Leaving the field, as a click on the pages or the marks list does.
    await userEvent.click(part('.zoom-value'))
    expect(document.activeElement).not.toBe(part('.page-field'))
    expect(handlers.onGo.mock.calls).toEqual(gone)
  })

  it('tells each number typed into the page field before going there, and no emptied field', async () => {
    const { part, handlers } = await mountBar(1300)
    await userEvent.click(part('.page-field'))
    await userEvent.keyboard('{Backspace}250{Backspace}')
    expect(handlers.onExpect.mock.calls).toEqual([['2'], ['25'], ['250'], ['25']])
    expect(handlers.onGo).not.toHaveBeenCalled()
    await userEvent.click(part('.zoom-value'))
    expect(handlers.onGo.mock.calls).toEqual([['25']])
  })
})
