// The shell as the plain-browser preview runs it: the real App, the real
// loader and Reader, files handed over through the file input and drops.
import { createApp, nextTick } from 'vue'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { makePdf } from '../viewer/test-support/makePdf.js'
import App from './App.vue'
import { language } from '../common/i18n.js'
import { shortcuts } from '../common/shortcuts.js'
import { defaultShortcuts } from '../common/persisted.js'

const pdfFile = (name, pages = 2) => new File([makePdf({ pages })], name, { type: 'application/pdf' })
const textFile = (name) => new File(['plain text'], name, { type: 'text/plain' })
const poll = (read) => expect.poll(read, { timeout: 15000 })

let app
let root
beforeEach(() => {
  localStorage.clear()
  root = document.createElement('div')
  document.body.append(root)
  app = createApp(App)
  app.mount(root)
})
afterEach(() => {
  app.unmount()
  root.remove()
  language.value = 'zh'
  Object.assign(shortcuts, defaultShortcuts)
})

const tabNames = () => [...root.querySelectorAll('[role="tab"]')].map((tab) => tab.textContent.trim())
const activeTab = () => root.querySelector('[role="tab"][aria-selected="true"]')?.textContent.trim()
const toast = () => root.querySelector('[role="alert"]')?.textContent.trim() ?? ''

function choose(files) {
  const input = root.querySelector('input[type="file"]')
  const transfer = new DataTransfer()
  for (const file of files) transfer.items.add(file)
  input.files = transfer.files
  input.dispatchEvent(new Event('change', { bubbles: true }))
  return input
}

function drop(files) {
  const transfer = new DataTransfer()
  for (const file of files) transfer.items.add(file)
  const shell = root.querySelector('.shell')
  shell.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }))
  const event = new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true })
  shell.dispatchEvent(event)
  return event
}

function press(init) {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init })
  document.body.dispatchEvent(event)
  return event
}

describe('the preview', () => {
  it('opens files chosen in the file input, each in a tab with the Reader, and resets the input', async () => {
    const input = choose([pdfFile('一.pdf'), pdfFile('two.pdf')])
    expect(input.value).toBe('')
    await poll(tabNames).toEqual(['一.pdf', 'two.pdf'])
    expect(activeTab()).toBe('two.pdf')
    await poll(() => root.querySelector('.pdf-page') !== null).toBe(true)
    expect(document.title).toBe('two.pdf · VexaPDF阅读器')
    language.value = 'en'
    await nextTick()
    expect(document.title).toBe('two.pdf · Vexa PDF Reader')
  })

  it('opens the PDFs of a drop and leaves the other files', async () => {
    const event = drop([pdfFile('a.pdf'), textFile('notes.txt'), pdfFile('B.PDF')])
    expect(event.defaultPrevented).toBe(true)
    await poll(tabNames).toEqual(['a.pdf', 'B.PDF'])
    expect(toast()).toBe('')
    expect(root.querySelector('.drop-overlay')).toBeNull()
  })

  it('shows the drop overlay while a drag is over the window, also when it leaves through a child', async () => {
    const [card, list] = [root.querySelector('.welcome-card'), root.querySelector('.recent')]
    const drag = (type, target) => target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true }))
    drag('dragenter', card)
    drag('dragover', card)
    await nextTick()
    expect(root.querySelector('.drop-overlay')?.textContent.trim()).toBe('松开以打开 PDF 文件')
    drag('dragenter', list)
    drag('dragleave', card)
    drag('dragover', list)
    await nextTick()
    expect(root.querySelector('.drop-overlay')).not.toBeNull()
    drag('dragleave', list)
    await nextTick()
    expect(root.querySelector('.drop-overlay')).toBeNull()
  })

  it('asks for a PDF when a drop holds none, and Escape dismisses the message', async () => {
    drop([textFile('notes.txt')])
    await nextTick()
    expect(toast()).toBe('请拖入 PDF 文件。')
    expect(tabNames()).toEqual([])
    language.value = 'en'
    await nextTick()
    expect(toast()).toBe('Drop a PDF file.')
    const escape = press({ key: 'Escape' })
    await nextTick()
    expect(toast()).toBe('')
    expect(escape.defaultPrevented).toBe(false)
  })

  it('asks again after a wrong password and opens with the right one', async () => {
    const url = `/@fs${import.meta.env.VEXA_CORPUS_DIR}/encrypted-userpw-aes256-01.pdf`
    const bytes = await (await fetch(url)).arrayBuffer()
    choose([new File([bytes], 'locked.pdf', { type: 'application/pdf' })])
    await poll(() => root.querySelector('dialog[open] input[type="password"]') !== null).toBe(true)
    const field = root.querySelector('dialog input[type="password"]')
    expect(root.querySelector('dialog p').textContent.trim()).toBe('请输入文档密码，密码仅用于本次打开。')
    await poll(() => document.activeElement).toBe(field)
    field.value = 'wrong'
    field.dispatchEvent(new Event('input'))
    root.querySelector('dialog button[type="submit"]').click()
    await poll(() => root.querySelector('dialog p')?.textContent.trim()).toBe('密码不正确，请重新输入。')
    const retryField = root.querySelector('dialog input[type="password"]')
    expect(retryField.value).toBe('')
    retryField.value = 'abc'
    retryField.dispatchEvent(new Event('input'))
    root.querySelector('dialog button[type="submit"]').click()
    await poll(tabNames).toEqual(['locked.pdf'])
    expect(root.querySelector('dialog')).toBeNull()
  })

  // The user's own choice is no failure: the prompt goes and nothing is
  // reported; another file of the same opening still reports its own.
  it('closes quietly when the password prompt is cancelled', async () => {
    const url = `/@fs${import.meta.env.VEXA_CORPUS_DIR}/encrypted-userpw-aes256-01.pdf`
    const bytes = await (await fetch(url)).arrayBuffer()
    choose([
      new File([bytes], 'locked.pdf', { type: 'application/pdf' }),
      new File(['not a pdf'], 'broken.pdf', { type: 'application/pdf' }),
    ])
    await poll(() => root.querySelector('dialog[open]') !== null).toBe(true)
    press({ key: 'Escape' })
    await poll(toast).toContain('broken.pdf · ')
    expect(toast()).not.toContain('locked.pdf')
    expect(root.querySelector('dialog')).toBeNull()
    expect(tabNames()).toEqual([])
  })
})

describe('keyboard', () => {
  async function threeTabs() {
    choose([pdfFile('a.pdf'), pdfFile('b.pdf'), pdfFile('c.pdf')])
    await poll(tabNames).toEqual(['a.pdf', 'b.pdf', 'c.pdf'])
    await poll(() => root.querySelector('.loading-overlay')).toBeNull()
  }

  it('cycles through the tabs with wrap-around and closes the active one', async () => {
    await threeTabs()
    expect(activeTab()).toBe('c.pdf')
    expect(press({ key: 'Tab', code: 'Tab', ctrlKey: true }).defaultPrevented).toBe(true)
    await nextTick()
    expect(activeTab()).toBe('a.pdf')
    press({ key: 'Tab', code: 'Tab', ctrlKey: true, shiftKey: true })
    await nextTick()
    expect(activeTab()).toBe('c.pdf')
    press({ key: 'w', code: 'KeyW', ctrlKey: true })
    await poll(tabNames).toEqual(['a.pdf', 'b.pdf'])
    expect(activeTab()).toBe('b.pdf')
  })

  it('leaves the tab keys alone on the home screen with no tab to act on', async () => {
    await poll(() => root.querySelector('.home') !== null).toBe(true)
    for (const key of [
      { key: 'w', code: 'KeyW', ctrlKey: true },
      { key: 'Tab', code: 'Tab', ctrlKey: true },
      { key: 'Tab', code: 'Tab', ctrlKey: true, shiftKey: true },
    ]) {
      expect(press(key).defaultPrevented).toBe(false)
    }
    expect(tabNames()).toEqual([])
  })

  it('never fires an unassigned shortcut', async () => {
    await threeTabs()
    shortcuts.closeTab = ''
    const event = press({ key: 'w', code: 'KeyW', ctrlKey: true })
    await nextTick()
    expect(event.defaultPrevented).toBe(false)
    expect(tabNames()).toEqual(['a.pdf', 'b.pdf', 'c.pdf'])
  })

  it('returns to the home screen when the only tab closes', async () => {
    choose([pdfFile('only.pdf')])
    await poll(tabNames).toEqual(['only.pdf'])
    root.querySelector('.tab-close').click()
    await poll(() => root.querySelector('.home') !== null).toBe(true)
    expect(tabNames()).toEqual([])
    expect(document.title).toBe('VexaPDF阅读器')
  })
})

describe('work modes', () => {
  const modeButton = (text) =>
    [...root.querySelectorAll('.mode-button')].find((button) => button.textContent.trim() === text)
  const shownPage = () => root.querySelector('.status-page')?.textContent

  it('brings the Reader back at the page being read, not where the tab was opened', async () => {
    choose([pdfFile('long.pdf', 20)])
    await poll(() => root.querySelector('.pdf-page[data-page="1"] .textLayer span') !== null).toBe(true)
    const field = root.querySelector('.page-field')
    field.value = '12'
    field.dispatchEvent(new Event('change'))
    await poll(shownPage).toBe('第 12 页，共 20 页')

    modeButton('PDF 转图片').click()
    await poll(() => root.querySelector('.reader')).toBeNull()
    modeButton('PDF 阅读').click()
    // Once the new Reader has drawn its page, its place is settled and reported.
    await poll(() => root.querySelector('.pdf-page[data-page="12"] .textLayer span') !== null).toBe(true)
    expect(shownPage()).toBe('第 12 页，共 20 页')
    modeButton('PDF 转图片').click()
    await poll(() => root.querySelector('.reader')).toBeNull()
    modeButton('PDF 阅读').click()
    await poll(() => root.querySelector('.pdf-page[data-page="12"] .textLayer span') !== null).toBe(true)
    expect(shownPage()).toBe('第 12 页，共 20 页')
  })
})
