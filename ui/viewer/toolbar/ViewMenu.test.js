import { afterEach, describe, expect, it, vi } from 'vitest'
import { userEvent } from 'vitest/browser'
import { nextTick } from 'vue'
import { language } from '../../common/i18n.js'
import { mount } from '../test-support/mount.js'
import ViewMenu from './ViewMenu.vue'

const mounted = []
afterEach(async () => {
  language.value = 'zh'
  await Promise.all(mounted.splice(0).map((menu) => menu.unmount()))
})

function mountMenu(props = {}) {
  const handlers = { onLayout: vi.fn(), onTheme: vi.fn(), onRotate: vi.fn() }
  const menu = mount(
    ViewMenu,
    { mode: 'continuous', theme: 'white', ...handlers, ...props },
    { width: 900, height: 400 },
  )
  // Room at the left for a panel that opens leftwards from the toggle.
  menu.element.style.paddingLeft = '300px'
  mounted.push(menu)
  const toggle = menu.element.querySelector('.view-menu-toggle')
  const panel = menu.element.querySelector('.view-menu-panel')
  return { menu, handlers, toggle, panel }
}

const shown = (element) => element.checkVisibility()

describe('ViewMenu', () => {
  it('is a disclosure: the toggle opens and closes the panel it controls', async () => {
    const { menu, toggle, panel } = mountMenu()
    expect(toggle.getAttribute('aria-controls')).toBe(panel.id)
    expect(document.getElementById(panel.id)).toBe(panel)
    expect(toggle.getAttribute('aria-expanded')).toBe('false')
    expect(shown(panel)).toBe(false)
    expect(menu.instance.open).toBe(false)

    await userEvent.click(toggle)
    expect(toggle.getAttribute('aria-expanded')).toBe('true')
    expect(shown(panel)).toBe(true)
    expect(menu.instance.open).toBe(true)

    await userEvent.click(toggle)
    expect(toggle.getAttribute('aria-expanded')).toBe('false')
    expect(shown(panel)).toBe(false)
  })

  it('holds the layout list, the theme list and the rotate button, in that order', async () => {
    const { toggle, panel } = mountMenu({ mode: 'double', theme: 'warm' })
    await userEvent.click(toggle)
    const controls = [...panel.querySelectorAll('select, button')]
    expect(controls.map((control) => control.getAttribute('aria-label') ?? control.textContent.trim())).toEqual([
      '阅读布局',
      '护眼模式',
      '顺时针旋转',
    ])
    expect(controls[0].value).toBe('double')
    expect(controls[1].value).toBe('warm')
    expect(
      [...panel.querySelectorAll('.choice-list.stacked > .choice-head')].map((head) => head.textContent.trim()),
    ).toEqual(['阅读布局', '护眼模式'])
  })

  it('opens below the toggle, aligned to its right edge, at least 200 px wide', async () => {
    const { toggle, panel } = mountMenu()
    await userEvent.click(toggle)
    const button = toggle.getBoundingClientRect()
    const box = panel.getBoundingClientRect()
    expect(box.top).toBeGreaterThanOrEqual(button.bottom)
    expect(Math.abs(box.right - button.right)).toBeLessThan(0.5)
    expect(box.width).toBeGreaterThanOrEqual(200)
  })

  it('reports the layout, the theme and the rotation chosen in it', async () => {
    const { toggle, panel, handlers } = mountMenu()
    await userEvent.click(toggle)
    const [layouts, themes] = panel.querySelectorAll('select')
    await userEvent.selectOptions(layouts, 'single')
    await userEvent.selectOptions(themes, 'dark')
    await userEvent.click(panel.querySelector('.view-menu-rotate'))
    expect(handlers.onLayout.mock.calls).toEqual([['single']])
    expect(handlers.onTheme.mock.calls).toEqual([['dark']])
    expect(handlers.onRotate).toHaveBeenCalledTimes(1)
    expect(shown(panel)).toBe(true)
  })

  it('closes on request, giving the focus back to the toggle only when asked', async () => {
    const { menu, toggle, panel } = mountMenu()
    await userEvent.click(toggle)
    const themes = panel.querySelectorAll('select')[1]
    themes.focus()
    menu.instance.close()
    await nextTick()
    expect(shown(panel)).toBe(false)
    expect(document.activeElement).toBe(themes)

    await userEvent.click(toggle)
    themes.focus()
    menu.instance.close({ focusToggle: true })
    await nextTick()
    expect(menu.instance.open).toBe(false)
    expect(toggle.getAttribute('aria-expanded')).toBe('false')
    expect(document.activeElement).toBe(toggle)
  })

  it('closes on a press outside it, not on one inside', async () => {
    const { menu, toggle, panel } = mountMenu()
    await userEvent.click(toggle)
    await userEvent.click(panel.querySelector('.choice-head'))
    expect(shown(panel)).toBe(true)
    await userEvent.click(menu.element, { position: { x: 10, y: 200 } })
    expect(shown(panel)).toBe(false)
  })

  it('closes when the focus leaves it for a control outside, not when it moves inside or goes nowhere', async () => {
    const { menu, toggle, panel } = mountMenu()
    const outside = document.createElement('button')
    menu.element.append(outside)
    await userEvent.click(toggle)
    const [layouts, themes] = panel.querySelectorAll('select')
    layouts.focus()
    themes.focus()
    panel.querySelector('.view-menu-rotate').focus()
    toggle.focus()
    expect(shown(panel)).toBe(true)
    themes.focus()
    themes.blur()
    await nextTick()
    expect(shown(panel)).toBe(true)
    themes.focus()
    outside.focus()
    await nextTick()
    expect(shown(panel)).toBe(false)
  })

  it('speaks English when asked', async () => {
    language.value = 'en'
    const { toggle, panel } = mountMenu()
    await userEvent.click(toggle)
    expect([toggle.title, toggle.getAttribute('aria-label')]).toEqual(['View options', 'View options'])
    expect(
      [...panel.querySelectorAll('select, button')].map(
        (control) => control.getAttribute('aria-label') ?? control.textContent.trim(),
      ),
    ).toEqual(['Page layout', 'Reading theme', 'Rotate clockwise'])
    expect([...panel.querySelectorAll('option')].map((option) => option.textContent.trim())).toEqual([
      'Continuous',
      'Single page',
      'Two pages',
      'Light',
      'Warm',
      'Dark',
    ])
  })
})
