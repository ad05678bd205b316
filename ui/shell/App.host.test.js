// The shell inside the desktop program, with the host's side played from
// memory: start-up with saved tabs, files handed over later, host drops,
// relocation and the flush on the close request.
import { hostEvent, desktopHost } from './test-support/desktopHost.js'
import { createApp, nextTick } from 'vue'
import { afterEach, describe, expect, it } from 'vitest'
import { makePdf } from '../viewer/test-support/makePdf.js'
import App from './App.vue'
import { restoreTabs } from './documents/history.js'

const poll = (read) => expect.poll(read, { timeout: 15000 })
const files = {
  '/d/a.pdf': makePdf({ pages: 2 }),
  '/d/b.pdf': makePdf({ pages: 3, size: [400, 400] }),
  '/d/c.pdf': makePdf({ pages: 4, size: [500, 300] }),
  '/d/e.pdf': makePdf({ pages: 5 }),
  '/d/notes.txt': new TextEncoder().encode('text'),
}
const saved = (name, extra = {}) => ({ name, path: `/d/${name}`, pages: 2, fingerprint: `fp-${name}`, ...extra })

let app
let root
function mount(session) {
  localStorage.clear()
  // The history settings are read once when the page starts; the tests
  // change them as the settings dialog does.
  restoreTabs.value = Boolean(session)
  if (session) {
    localStorage.setItem('vexa-reading-session', JSON.stringify(session))
  }
  root = document.createElement('div')
  document.body.append(root)
  app = createApp(App)
  app.mount(root)
}
afterEach(() => {
  app.unmount()
  root.remove()
  restoreTabs.value = false
})

const tabNames = () => [...root.querySelectorAll('[role="tab"]')].map((tab) => tab.textContent.trim())
const activeTab = () => root.querySelector('[role="tab"][aria-selected="true"]')?.textContent.trim()
const registeredPaths = (host) =>
  host.calls.filter((call) => call.name === 'register_pdf').map((call) => call.args.path)
const idle = () => poll(() => root.querySelector('.loading-overlay')).toBeNull()

describe('inside the desktop program', () => {
  it('loads only the saved active tab at start and the others when selected', async () => {
    const host = desktopHost(files)
    mount({ active: '/d/b.pdf', files: [saved('a.pdf'), saved('b.pdf')] })
    await poll(activeTab).toBe('b.pdf')
    expect(tabNames()).toEqual(['a.pdf', 'b.pdf'])
    expect(registeredPaths(host)).toEqual(['/d/b.pdf'])
    expect(host.titles.at(-1)).toBe('b.pdf · VexaPDF阅读器')
    root.querySelector('[role="tab"]').click()
    await poll(activeTab).toBe('a.pdf')
    expect(registeredPaths(host)).toEqual(['/d/b.pdf', '/d/a.pdf'])
  })

  it('opens the files waiting in the host instead and keeps the saved tabs unloaded', async () => {
    const host = desktopHost(files, { waiting: ['/d/c.pdf'] })
    mount({ active: '/d/b.pdf', files: [saved('a.pdf'), saved('b.pdf')] })
    await poll(activeTab).toBe('c.pdf')
    expect(tabNames()).toEqual(['a.pdf', 'b.pdf', 'c.pdf'])
    expect(registeredPaths(host)).toEqual(['/d/c.pdf'])
  })

  it('shows a file waiting at start without drawing the home screen first, and the home screen when none waits', async () => {
    // Every element of the home screen that the shell ever puts in the page.
    const homeShown = []
    const watcher = new MutationObserver((records) => {
      for (const record of records)
        for (const node of record.addedNodes)
          if (node.querySelector?.('.home') || node.matches?.('.home')) homeShown.push(node)
    })
    watcher.observe(document.body, { childList: true, subtree: true })
    desktopHost(files, { waiting: ['/d/c.pdf'] })
    mount()
    await poll(activeTab).toBe('c.pdf')
    await poll(() => root.querySelector('.pdf-page canvas') !== null).toBe(true)
    await nextTick()
    expect(homeShown).toEqual([])
    app.unmount()
    root.remove()

    desktopHost(files)
    mount()
    await poll(() => root.querySelector('.home') !== null).toBe(true)
    watcher.disconnect()
  })

  it('takes files announced later and opens another spelling of an open file once', async () => {
    const host = desktopHost(files, { waiting: ['/d/a.pdf'] })
    mount()
    await poll(activeTab).toBe('a.pdf')
    host.waiting.push('/d/b.pdf', '/d/b.pdf', '/d//./a.pdf')
    hostEvent('open-files-ready')
    await poll(tabNames).toEqual(['a.pdf', 'b.pdf'])
    await idle()
    expect(activeTab()).toBe('a.pdf')
    expect(registeredPaths(host)).toEqual(['/d/a.pdf', '/d/b.pdf'])
  })

  it('shows a saved tab whose file is gone as a problem and refuses a different PDF for it', async () => {
    const host = desktopHost(files)
    mount({ active: '', files: [saved('gone.pdf')] })
    await poll(() => root.querySelector('.problem-card') !== null).toBe(true)
    expect(root.querySelector('.problem-text').textContent).toBe('文件不存在或无法访问，请重新选择文件。')
    const locate = [...root.querySelectorAll('.problem-card button')].find(
      (b) => b.textContent.trim() === '重新定位文件',
    )
    host.dialogAnswers.push('/d/c.pdf')
    locate.click()
    await poll(() => root.querySelector('[role="alert"]')?.textContent.trim()).toBe(
      'c.pdf · 所选 PDF 与原记录不匹配。可通过“打开文件”单独打开。',
    )
    expect(tabNames()).toEqual(['gone.pdf'])
    expect(root.querySelector('.problem-card')).not.toBeNull()
    expect(host.calls.find((call) => call.name === 'open_dialog').args).toEqual({
      multiple: false,
      directory: false,
      filters: [{ name: 'PDF 文档', extensions: ['pdf'] }],
    })
    expect(host.commands.registered.size).toBe(0)
  })

  it('opens the PDFs of a drop that the host reports and hides the overlay', async () => {
    const host = desktopHost(files)
    mount()
    hostEvent('shell:drag-drop', { type: 'enter', paths: ['/d/a.pdf'], position: { x: 5, y: 5 } })
    await nextTick()
    expect(root.querySelector('.drop-overlay')).not.toBeNull()
    hostEvent('shell:drag-drop', {
      type: 'drop',
      paths: ['/d/notes.txt', '/d/a.pdf', '/d/c.pdf'],
      position: { x: 5, y: 5 },
    })
    await nextTick()
    expect(root.querySelector('.drop-overlay')).toBeNull()
    await poll(tabNames).toEqual(['a.pdf', 'c.pdf'])
    expect(registeredPaths(host)).toEqual(['/d/a.pdf', '/d/c.pdf'])
  })

  it('opens the native dialog for the open shortcut', async () => {
    const host = desktopHost(files)
    mount()
    host.dialogAnswers.push(['/d/a.pdf', '/d/b.pdf'])
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'o', code: 'KeyO', ctrlKey: true, bubbles: true }))
    await poll(tabNames).toEqual(['a.pdf', 'b.pdf'])
    expect(host.calls.find((call) => call.name === 'open_dialog').args).toEqual({
      multiple: true,
      directory: false,
      filters: [{ name: 'PDF 文档', extensions: ['pdf'] }],
    })
  })

  it('saves the tabs and the reading place when the window is about to close', async () => {
    const host = desktopHost(files, { waiting: ['/d/a.pdf', '/d/c.pdf'] })
    mount({ active: '', files: [] })
    await poll(activeTab).toBe('c.pdf')
    await idle()
    localStorage.removeItem('vexa-reading-session')
    hostEvent('shell:close-requested')
    const session = JSON.parse(localStorage.getItem('vexa-reading-session'))
    expect(session.active).toBe('/d/c.pdf')
    expect(session.files.map((file) => file.path)).toEqual(['/d/a.pdf', '/d/c.pdf'])
    expect(session.files[1].position).toMatchObject({ page: 1 })
    expect(host.calls.at(-1).name).toBe('close_ready')
  })

  it('reopens a file after a restart at the same page and layout', async () => {
    desktopHost(files, { waiting: ['/d/e.pdf'] })
    mount()
    const field = () => root.querySelector('.page-field')
    await poll(() => field()?.value).toBe('1')
    const next = root.querySelector('.reader-toolbar [aria-label="下一页"]')
    next.click()
    await poll(() => field().value).toBe('2')
    next.click()
    await poll(() => field().value).toBe('3')
    const layout = root.querySelector('.reader-toolbar select')
    layout.value = 'single'
    layout.dispatchEvent(new Event('change'))
    await poll(() => root.querySelectorAll('.pdf-page').length).toBe(1)
    hostEvent('shell:close-requested')
    app.unmount()
    root.remove()

    const host = desktopHost(files, { waiting: ['/d/e.pdf'] })
    root = document.createElement('div')
    document.body.append(root)
    app = createApp(App)
    app.mount(root)
    await poll(() => field()?.value).toBe('3')
    expect(root.querySelector('.reader-toolbar select').value).toBe('single')
    expect(root.querySelector('.pdf-page').dataset.page).toBe('3')
    expect(registeredPaths(host)).toEqual(['/d/e.pdf'])
  })
})
