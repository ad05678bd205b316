import { createApp, h, nextTick, reactive } from 'vue'
import { afterEach, describe, expect, it } from 'vitest'
import DocumentTabs from './DocumentTabs.vue'
import { byteSizeText } from '../texts/formatting.js'
import HomeScreen from './HomeScreen.vue'
import { language } from '../../common/i18n.js'
import WorkspaceModes from './WorkspaceModes.vue'

let mounted
function mount(component, state, handlers = {}) {
  const element = document.createElement('div')
  document.body.append(element)
  const app = createApp({ render: () => h(component, { ...state, ...handlers }) })
  app.mount(element)
  mounted = { app, element }
  return element
}
afterEach(() => {
  mounted.app.unmount()
  mounted.element.remove()
  language.value = 'zh'
})

const slot = (name) => ({ id: crypto.randomUUID(), name, path: `/d/${name}` })

describe('DocumentTabs', () => {
  // `loads`: a selected tab starts loading (the strip is locked) instead of
  // becoming active at once.
  function tabStrip(names, activeIndex = 0, { loads = false } = {}) {
    const state = reactive({ documents: names.map(slot), active: null, disabled: false })
    state.active = state.documents[activeIndex] ?? null
    const selected = []
    const element = mount(DocumentTabs, state, {
      onSelect: (chosen) => {
        selected.push(chosen.name)
        if (loads) state.disabled = true
        else state.active = chosen
      },
      onClose: (closed) => {
        const index = state.documents.indexOf(closed)
        state.documents.splice(index, 1)
        state.active = state.documents[index] ?? state.documents[index - 1] ?? null
      },
    })
    return { state, element, selected, selects: () => [...element.querySelectorAll('[role="tab"]')] }
  }

  it('names the close button by the number of tabs, in both languages', async () => {
    const { state, element } = tabStrip(['a.pdf'])
    const closeTitles = () => [...element.querySelectorAll('.tab-close')].map((button) => button.title)
    expect(closeTitles()).toEqual(['返回首页并关闭文档'])
    state.documents.push(slot('b.pdf'))
    await nextTick()
    expect(closeTitles()).toEqual(['关闭 a.pdf', '关闭 b.pdf'])
    language.value = 'en'
    await nextTick()
    expect(closeTitles()).toEqual(['Close a.pdf', 'Close b.pdf'])
    expect(element.querySelector('[role="tablist"]').getAttribute('aria-label')).toBe('Open PDF files')
  })

  it('gives the focus back to a tab arrowed onto while the strip was locked by its loading', async () => {
    // An unloaded tab becomes active only once it has loaded, and the shell
    // is busy meanwhile.
    const { state, selects } = tabStrip(['a.pdf', 'b.pdf', 'c.pdf'], 0, { loads: true })
    selects()[0].focus()
    selects()[0].dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }))
    await nextTick()
    expect(selects()[1].disabled).toBe(true)
    state.active = state.documents[1]
    state.disabled = false
    await nextTick()
    await nextTick()
    expect(document.activeElement).toBe(selects()[1])
  })

  it('keeps only the active tab in the tab order and marks it selected', () => {
    const { selects } = tabStrip(['a.pdf', 'b.pdf', 'c.pdf'], 1)
    expect(selects().map((button) => button.tabIndex)).toEqual([-1, 0, -1])
    expect(selects().map((button) => button.getAttribute('aria-selected'))).toEqual(['false', 'true', 'false'])
    expect(selects()[1].title).toBe('/d/b.pdf')
  })

  it.each([
    ['ArrowRight', 2, 'a.pdf'],
    ['ArrowLeft', 0, 'c.pdf'],
    ['Home', 2, 'a.pdf'],
    ['End', 0, 'c.pdf'],
    ['ArrowRight', 0, 'b.pdf'],
  ])('%s on tab %i selects and focuses %s', async (key, from, expected) => {
    const { selects, selected } = tabStrip(['a.pdf', 'b.pdf', 'c.pdf'], from)
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true })
    selects()[from].dispatchEvent(event)
    await nextTick()
    expect(selected).toEqual([expected])
    expect(event.defaultPrevented).toBe(true)
    expect(document.activeElement.textContent.trim()).toBe(expected)
    expect(document.activeElement.tabIndex).toBe(0)
  })

  it('puts the focus on the tab that is active after a close', async () => {
    const { element, selects } = tabStrip(['a.pdf', 'b.pdf', 'c.pdf'], 1)
    element.querySelectorAll('.tab-close')[1].click()
    await nextTick()
    await nextTick()
    expect(selects().map((button) => button.textContent.trim())).toEqual(['a.pdf', 'c.pdf'])
    expect(document.activeElement).toBe(selects()[1])
  })

  it('lets other keys pass', () => {
    const { selects, selected } = tabStrip(['a.pdf', 'b.pdf'])
    const event = new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true, cancelable: true })
    selects()[0].dispatchEvent(event)
    expect(selected).toEqual([])
    expect(event.defaultPrevented).toBe(false)
  })
})

describe('WorkspaceModes', () => {
  it('lists the modes in order and reports the chosen one', () => {
    const chosen = []
    const element = mount(WorkspaceModes, { active: 'word', disabled: false }, { onSelect: (id) => chosen.push(id) })
    const buttons = [...element.querySelectorAll('button')]
    expect(buttons.map((button) => button.textContent)).toEqual(['PDF 阅读', 'PDF 转图片', 'PDF 转 Word', '压缩 PDF'])
    expect(buttons.map((button) => button.getAttribute('aria-current'))).toEqual([null, null, 'page', null])
    buttons[3].click()
    expect(chosen).toEqual(['compress'])
  })
})

describe('HomeScreen', () => {
  const entry = { name: 'a.pdf', path: '/d/a.pdf', time: '', pages: 9, fingerprint: 'f', position: { page: 3 } }

  it.each([
    [true, '还没有阅读记录', '打开第一份 PDF，下次从这里快速继续。'],
    [false, '阅读历史已关闭', '可在设置中重新开启。'],
  ])('with history %s and no entries shows %s', (enabled, heading, text) => {
    const element = mount(HomeScreen, { recent: [], historyEnabled: enabled })
    expect(element.querySelector('.recent-empty h3').textContent).toBe(heading)
    expect(element.querySelector('.recent-empty p').textContent).toBe(text)
  })

  const buttonName = (button) => button.getAttribute('aria-label') ?? button.textContent.trim()
  it.each([
    [
      [entry],
      false,
      [
        '继续阅读 · 第 3 / 9 页',
        '打开文件',
        '清除记录',
        'PDFa.pdf/d/a.pdf第 3 / 9 页',
        '重新定位 a.pdf',
        '移除 a.pdf 的阅读记录',
      ],
    ],
    [[entry], true, []],
    [[], false, ['打开文件', '去打开']],
    [[], true, []],
  ])('with %j and busy %s leaves only %j enabled', (recent, busy, enabled) => {
    const element = mount(HomeScreen, { recent, historyEnabled: true, busy, canRelocate: true })
    const buttons = [...element.querySelectorAll('button')]
    expect(buttons.filter((button) => !button.disabled).map(buttonName)).toEqual(enabled)
  })

  it('offers to resume the last file at its page and opens it', async () => {
    const opened = []
    const element = mount(
      HomeScreen,
      { recent: [entry], historyEnabled: true, canRelocate: true },
      { onOpenPath: (path) => opened.push(path) },
    )
    const resume = element.querySelector('.welcome-card .button.primary')
    expect(resume.textContent.trim()).toBe('继续阅读 · 第 3 / 9 页')
    resume.click()
    expect(opened).toEqual(['/d/a.pdf'])
    expect(element.querySelector('[aria-label="重新定位 a.pdf"]')).not.toBeNull()
    language.value = 'en'
    await nextTick()
    expect(resume.textContent.trim()).toBe('Resume · Page 3 / 9')
    expect(element.querySelector('[aria-label="Remove a.pdf from history"]').title).toBe('Remove from history')
  })
})

describe('byteSizeText', () => {
  it.each([
    [0, 'zh', '0 B'],
    [1536, 'en', '1.5 KB'],
    [1048576, 'en', '1 MB'],
    [1234567, 'zh', '1.18 MB'],
    [5 * 1024 ** 4, 'en', '5,120 GB'],
  ])('%i bytes in %s read %j', (bytes, lang, text) => {
    expect(byteSizeText(bytes, lang)).toBe(text)
  })
})
