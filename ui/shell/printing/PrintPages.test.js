// The page-choice dialog, driven by real key presses and clicks.
import { createApp, h, nextTick } from 'vue'
import { userEvent } from 'vitest/browser'
import { afterEach, describe, expect, it } from 'vitest'
import { language } from '../../common/i18n.js'
import PrintPages from './PrintPages.vue'

let app
let root
let events
function open(props = { current: 3, total: 5, filename: 'report.pdf' }) {
  events = []
  root = document.createElement('div')
  document.body.append(root)
  app = createApp({
    render: () =>
      h(PrintPages, {
        ...props,
        onClose: () => events.push(['close']),
        onPrint: (pages) => events.push(['print', pages]),
      }),
  })
  app.mount(root)
  return root.querySelector('dialog')
}
afterEach(() => {
  app.unmount()
  root.remove()
  language.value = 'zh'
})

const choice = (dialog, label) =>
  [...dialog.querySelectorAll('label')].find((item) => item.textContent.trim().startsWith(label)).querySelector('input')
const liveLine = (dialog) => dialog.querySelector('[aria-live="polite"]').textContent.trim()
const continueButton = (dialog) =>
  [...dialog.querySelectorAll('button')].find((button) => button.textContent.trim() === '继续打印')

describe('PrintPages', () => {
  it('opens modal with the current page chosen and counts the pages of each choice', async () => {
    const dialog = open()
    expect(dialog.open).toBe(true)
    expect(dialog.matches(':modal')).toBe(true)
    expect(document.getElementById(dialog.getAttribute('aria-labelledby')).textContent).toBe('打印页码')
    expect(dialog.textContent).toContain('report.pdf')
    expect([...dialog.querySelectorAll('label.radio')].map((item) => item.textContent.trim())).toEqual([
      '当前页 · 3',
      '全部页面 · 5',
      '指定页面',
    ])
    expect(liveLine(dialog)).toBe('将准备 1 页')
    await userEvent.click(choice(dialog, '全部页面'))
    expect(liveLine(dialog)).toBe('将准备 5 页')
    await userEvent.click(continueButton(dialog))
    expect(events).toEqual([['print', [1, 2, 3, 4, 5]]])
  })

  it('takes a custom range, refuses an invalid one and submits with Enter', async () => {
    const dialog = open()
    await userEvent.click(choice(dialog, '指定页面'))
    const field = dialog.querySelector('input[type="text"]')
    expect(field.closest('label').textContent).toContain('打印范围')
    expect(field.placeholder).toBe('1-3,5,8')
    expect(document.activeElement).toBe(field)
    expect(liveLine(dialog)).toBe('请输入有效页码，例如 1-3,5。')
    expect(continueButton(dialog).disabled).toBe(true)
    for (const text of ['3-1', '0-2', '1,,3', '1-6']) {
      await userEvent.fill(field, text)
      expect([text, continueButton(dialog).disabled, liveLine(dialog)]).toEqual([
        text,
        true,
        '请输入有效页码，例如 1-3,5。',
      ])
    }
    await userEvent.keyboard('{Enter}')
    expect(events).toEqual([])
    await userEvent.fill(field, '2, 1-3，5')
    expect(liveLine(dialog)).toBe('将准备 4 页')
    await userEvent.keyboard('{Enter}')
    expect(events).toEqual([['print', [1, 2, 3, 5]]])
  })

  it('closes on Escape and on Cancel, and stays open itself', async () => {
    const dialog = open()
    await userEvent.keyboard('{Escape}')
    expect(events).toEqual([['close']])
    expect(dialog.open).toBe(true)
    await userEvent.click([...dialog.querySelectorAll('button')].find((button) => button.textContent.trim() === '取消'))
    expect(events).toEqual([['close'], ['close']])
  })

  it('speaks English', async () => {
    language.value = 'en'
    const dialog = open({ current: 1, total: 2, filename: 'a.pdf' })
    await nextTick()
    expect(dialog.querySelector('h2').textContent).toBe('Print pages')
    expect([...dialog.querySelectorAll('label.radio')].map((item) => item.textContent.trim())).toEqual([
      'Current page · 1',
      'All pages · 2',
      'Page range',
    ])
    expect(liveLine(dialog)).toBe('Preparing 1 selected pages')
    await userEvent.click(choice(dialog, 'Page range'))
    expect(liveLine(dialog)).toBe('Enter a valid range, such as 1-3,5.')
    expect([...dialog.querySelectorAll('button')].map((button) => button.textContent.trim())).toEqual([
      'Cancel',
      'Continue to print',
    ])
  })
})
