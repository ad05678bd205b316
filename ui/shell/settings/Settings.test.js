// The settings dialog in the real App inside the desktop program, with the
// host's side played from memory and keys pressed through the browser's own
// input: opening and closing, language, history, default apps, the shortcut
// editor, the online update and the local update.
import { desktopHost, hostEvent } from '../test-support/desktopHost.js'
import { createApp, nextTick } from 'vue'
import { userEvent } from 'vitest/browser'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { makePdf } from '../../viewer/test-support/makePdf.js'
import App from '../App.vue'
import { historyEnabled, restoreTabs } from '../documents/history.js'
import { language } from '../../common/i18n.js'
import { defaultShortcuts } from '../../common/persisted.js'
import { shortcuts } from '../../common/shortcuts.js'
import { updates } from '../updates/updates.js'

const poll = (read) => expect.poll(read, { timeout: 15000 })

// A host answer that the test gives when it wants; one still open when a test
// ends is given then, so that no flow outlives its test.
const unsettled = []
function deferred() {
  const parts = {}
  parts.promise = new Promise((resolve, reject) => Object.assign(parts, { resolve, reject }))
  unsettled.push(parts)
  return parts
}

let app
let root
let host
beforeEach(() => {
  localStorage.clear()
  host = desktopHost({ '/d/a.pdf': makePdf({ pages: 1 }) })
  // The update state is page-wide: each test starts from no known version,
  // no successful check and an attempt just made, so that no automatic check
  // runs in between.
  updates.available.value = null
  updates.status.value = 'idle'
  updates.failure.value = ''
  updates.lastSuccess.value = 0
  updates.lastAttempt.value = Date.now()
  root = document.createElement('div')
  document.body.append(root)
  app = createApp(App)
  app.mount(root)
})
afterEach(async () => {
  for (const answer of unsettled.splice(0)) answer.resolve(false)
  await poll(() => updates.installRunning.value).toBe(false)
  app.unmount()
  root.remove()
  language.value = 'zh'
  historyEnabled.value = true
  restoreTabs.value = false
  Object.assign(shortcuts, defaultShortcuts)
  updates.period.value = 7
})

const settingsButton = () => root.querySelector('.app-bar [aria-label="设置"], .app-bar [aria-label="Settings"]')
const dialog = () => root.querySelector('dialog.settings-dialog')
const button = (label) => [...dialog().querySelectorAll('button')].find((b) => b.textContent.trim() === label)
const closeButton = () => dialog().querySelector('.settings-top button')
const statusLine = () => dialog().querySelector('.settings-status')?.textContent.trim() ?? ''
const feedback = () => dialog().querySelector('.settings-feedback')?.textContent.trim() ?? ''
const shortcutButton = (label) => dialog().querySelector(`.shortcut-button[aria-label="${label}"]`)
const calls = (name) => host.calls.filter((call) => call.name === name)
const tabNames = () => [...root.querySelectorAll('[role="tab"]')].map((tab) => tab.textContent.trim())

async function openSettings() {
  await poll(() => settingsButton()?.disabled).toBe(false)
  settingsButton().click()
  await nextTick()
  expect(dialog().open).toBe(true)
}

// A document open in a tab, so that the shell has a reading place to save.
async function openDocument() {
  host.waiting.push('/d/a.pdf')
  hostEvent('open-files-ready')
  await poll(tabNames).toEqual(['a.pdf'])
  await poll(() => root.querySelector('.loading-overlay')).toBeNull()
  localStorage.removeItem('vexa-recent')
}
const savedRecent = () => JSON.parse(localStorage.getItem('vexa-recent'))?.map((entry) => entry.path)

function choose(select, value) {
  select.value = value
  select.dispatchEvent(new Event('change'))
}

describe('opening and closing', () => {
  it('is laid out once unseen after the start, taking no focus, and then opens as usual', async () => {
    // It stands for one frame: what it is like is taken the moment it comes.
    const seen = []
    const observer = new MutationObserver(() => {
      const warm = root.querySelector('.settings-warm-up')
      if (!warm || seen.length) return
      seen.push({
        open: warm.open,
        inert: warm.inert,
        hidden: warm.getAttribute('aria-hidden'),
        visibility: getComputedStyle(warm).visibility,
        headingHeight: warm.querySelector('h2').getBoundingClientRect().height,
        focused: warm.contains(document.activeElement),
      })
    })
    observer.observe(root, { childList: true, subtree: true })
    await openDocument()
    const viewport = root.querySelector('.pages-viewport')
    viewport.tabIndex = -1
    viewport.focus()
    await poll(() => seen.length).toBe(1)
    observer.disconnect()
    expect(seen[0]).toEqual({
      open: false,
      inert: true,
      hidden: 'true',
      visibility: 'hidden',
      headingHeight: expect.any(Number),
      focused: false,
    })
    expect(seen[0].headingHeight).toBeGreaterThan(0)
    await poll(() => root.querySelector('dialog')).toBeNull()
    expect(document.activeElement).toBe(viewport)

    await openSettings()
    expect(root.querySelectorAll('dialog')).toHaveLength(1)
    expect(dialog().matches(':modal')).toBe(true)
  })

  it('opens as a modal dialog, keeps keys inside, and opens handed-over files once closed with Escape', async () => {
    await openSettings()
    expect(dialog().matches(':modal')).toBe(true)
    expect(dialog().querySelector('h2').textContent).toBe('设置')
    const reachedDocument = []
    const listener = (event) => reachedDocument.push(event.key)
    document.addEventListener('keydown', listener)
    closeButton().focus()
    await userEvent.keyboard('{Control>}o{/Control}')
    document.removeEventListener('keydown', listener)
    expect(reachedDocument).toEqual([])
    expect(calls('open_dialog')).toEqual([])

    host.waiting.push('/d/a.pdf')
    hostEvent('open-files-ready')
    await poll(() => calls('take_open_files').length).toBe(2)
    // Let the handed-over path arrive; it waits in the queue.
    await new Promise((resolve) => setTimeout(resolve, 50))
    expect(tabNames()).toEqual([])
    expect(host.registered()).toBe(0)
    await userEvent.keyboard('{Escape}')
    await poll(dialog).toBeNull()
    await poll(tabNames).toEqual(['a.pdf'])
  })

  it('closes with its close button', async () => {
    await openSettings()
    closeButton().click()
    await nextTick()
    expect(dialog()).toBeNull()
    expect(settingsButton().disabled).toBe(false)
  })
})

describe('preferences', () => {
  it('switches the whole page to another language at once', async () => {
    await openSettings()
    choose(dialog().querySelector('#language'), 'en')
    await nextTick()
    expect(dialog().querySelector('h2').textContent).toBe('Settings')
    expect(closeButton().getAttribute('aria-label')).toBe('Close')
    expect(document.documentElement.lang).toBe('en')
    expect(document.title).toBe('Vexa PDF Reader')
    await poll(() => host.titles.at(-1)).toBe('Vexa PDF Reader')
    expect(localStorage.getItem('vexa-language')).toBe('en')
  })

  it('unticks and disables restoring tabs when history is turned off', async () => {
    restoreTabs.value = true
    await openSettings()
    const [history, restore] = dialog().querySelectorAll('input[type="checkbox"]')
    expect([history.checked, restore.checked, restore.disabled]).toEqual([true, true, false])
    history.click()
    await nextTick()
    expect([history.checked, restore.checked, restore.disabled]).toEqual([false, false, true])
    expect(restoreTabs.value).toBe(false)
  })

  it('makes the reader the default through the host and shows the outcome', async () => {
    const answer = deferred()
    host.answers.pdf_defaults = () => answer.promise
    await openSettings()
    button('管理默认应用').click()
    await poll(() => calls('pdf_defaults').length).toBe(1)
    // No second request while the desktop is still being asked.
    await poll(() => button('管理默认应用').disabled).toBe(true)
    expect(feedback()).toBe('')
    answer.resolve(null)
    await poll(feedback).toBe('已将VexaPDF阅读器设为 PDF 文件的默认应用。')
    expect(button('管理默认应用').disabled).toBe(false)
    delete host.answers.pdf_defaults
    host.refusals.pdf_defaults = '无法打开 Windows 默认应用设置'
    button('管理默认应用').click()
    await poll(feedback).toBe('无法打开 Windows 默认应用设置')
    language.value = 'en'
    await nextTick()
    expect(feedback()).toBe('Unable to open Windows Default Apps.')
    delete host.refusals.pdf_defaults
    host.answers.pdf_defaults = () => null
    button('Default apps').click()
    await poll(feedback).toBe('Vexa PDF Reader is now the default app for PDF files.')
    expect(calls('pdf_defaults').length).toBe(3)
  })
})

describe('the shortcut editor', () => {
  it('records a shortcut, refusing what cannot be one and what another action has', async () => {
    await openSettings()
    const print = shortcutButton('打印')
    expect(print.textContent.trim()).toBe('Ctrl+P')
    print.click()
    await nextTick()
    expect(print.textContent.trim()).toBe('按下组合键…')
    await userEvent.keyboard('{Shift>}{F5}{/Shift}')
    expect(feedback()).toBe('请使用 Ctrl、Alt 组合键、功能键或翻页键。')
    await userEvent.keyboard('{Shift>}{PageDown}{/Shift}')
    expect(feedback()).toBe('请使用 Ctrl、Alt 组合键、功能键或翻页键。')
    await userEvent.keyboard('{Control>}o{/Control}')
    expect(feedback()).toBe('该快捷键已被使用。')
    await userEvent.keyboard('{Shift}')
    expect(feedback()).toBe('该快捷键已被使用。')
    expect(print.textContent.trim()).toBe('按下组合键…')
    await userEvent.keyboard('{F5}')
    expect(print.textContent.trim()).toBe('F5')
    expect(feedback()).toBe('')
    expect(shortcuts.print).toBe('F5')
    expect(JSON.parse(localStorage.getItem('vexa-shortcuts')).print).toBe('F5')
    expect(dialog().open).toBe(true)
  })

  it("takes an action's own shortcut again, and ends on Escape or losing focus without a change", async () => {
    await openSettings()
    const next = shortcutButton('下一页')
    next.click()
    await userEvent.keyboard('{PageDown}')
    expect([next.textContent.trim(), feedback()]).toEqual(['PageDown', ''])
    next.click()
    await userEvent.keyboard('{Control>}{Escape}{/Control}')
    expect(next.textContent.trim()).toBe('PageDown')
    next.click()
    await userEvent.keyboard('{Escape}')
    expect(next.textContent.trim()).toBe('PageDown')
    expect(dialog()?.open).toBe(true)
    next.click()
    await nextTick()
    closeButton().focus()
    await nextTick()
    expect(next.textContent.trim()).toBe('PageDown')
    expect(shortcuts.next).toBe('PageDown')
  })

  it('lets keys act as usual on a button that is not recording', async () => {
    await openSettings()
    const open = shortcutButton('打开文件')
    open.focus()
    await userEvent.keyboard('{Enter}')
    expect(open.textContent.trim()).toBe('按下组合键…')
    await userEvent.keyboard('{Alt>}x{/Alt}')
    expect(shortcuts.open).toBe('Alt+X')
  })

  it('resets every action, also an unassigned one, and ends the recording', async () => {
    shortcuts.closeTab = ''
    shortcuts.find = 'Alt+F'
    await openSettings()
    expect(shortcutButton('关闭标签').textContent.trim()).toBe('未设置')
    shortcutButton('打印').click()
    await userEvent.keyboard('{Shift>}{F5}{/Shift}')
    button('恢复默认').click()
    await nextTick()
    expect({ ...shortcuts }).toEqual(defaultShortcuts)
    expect(shortcutButton('打印').textContent.trim()).toBe('Ctrl+P')
    expect(feedback()).toBe('')
  })
})

describe('the online update', () => {
  it('shows the running version and stores a changed period', async () => {
    await openSettings()
    const heading = [...dialog().querySelectorAll('h3')].find((h) => h.textContent.startsWith('软件更新'))
    expect(heading.textContent).toBe('软件更新 · V1.0.1')
    choose(dialog().querySelector('#update-period'), '30')
    await poll(() => JSON.parse(localStorage.getItem('vexa-software-updates'))?.period).toBe(30)
    expect(updates.period.value).toBe(30)
  })

  it('checks even right after a check and ends with the latest version, installing nothing', async () => {
    await openSettings()
    expect(dialog().textContent).not.toContain('上次成功检查')
    await updates.checkNow()
    button('立即检查并更新').click()
    await poll(statusLine).toBe('当前已是最新正式版。')
    expect(calls('check_online_update')).toHaveLength(2)
    expect(calls('install_online_update')).toEqual([])
    expect(dialog().querySelector('.settings-last-check').textContent).toContain('上次成功检查 · ')
  })

  it('shows the time of the last successful check in the format of the language', async () => {
    updates.lastSuccess.value = Date.UTC(2026, 0, 2, 12)
    await openSettings()
    const line = () => dialog().querySelector('.settings-last-check').textContent.trim()
    expect(line()).toMatch(/^上次成功检查 · 2026\/1\/2 /)
    language.value = 'en'
    await nextTick()
    expect(line()).toMatch(/^Last successful check · 1\/2\/2026, /)
  })

  it('keeps the dialog open and its update controls disabled while the install flow runs', async () => {
    host.answers.check_online_update = () => '1.2.0'
    const installed = deferred()
    host.answers.install_online_update = () => installed.promise
    await openDocument()
    await openSettings()
    expect(savedRecent()).toBeUndefined()
    button('立即检查并更新').click()
    await poll(statusLine).toBe('正在下载并验证更新 · 0.0 MiB')
    // The shell saved its state before the installer could end the program.
    expect(savedRecent()).toEqual(['/d/a.pdf'])
    hostEvent('online-update-progress', { received: 12897484, total: null })
    await nextTick()
    expect(statusLine()).toBe('正在下载并验证更新 · 12.3 MiB')
    hostEvent('online-update-progress', { received: 12897484, total: 25794968 })
    await nextTick()
    expect(statusLine()).toBe('正在下载并验证更新 · 50%')

    const period = dialog().querySelector('#update-period')
    expect([closeButton(), period, button('立即检查并更新'), button('检查本地更新包')].map((e) => e.disabled)).toEqual([
      true,
      true,
      true,
      true,
    ])
    expect(settingsButton().disabled).toBe(true)
    // The browser lets a page refuse only the first of several close requests
    // in a row; the dialog must hold through all of them.
    dialog().querySelector('#language').focus()
    for (let press = 0; press < 3; press += 1) await userEvent.keyboard('{Escape}')
    await nextTick()
    expect(dialog()?.open).toBe(true)

    installed.resolve(true)
    await poll(statusLine).toBe('正在安装，阅读器将重新打开。')
    expect(closeButton().disabled).toBe(false)
  })

  it('shows a failure of the flow through the translation', async () => {
    host.answers.check_online_update = () => '1.2.0'
    host.refusals.install_online_update = '已有更新任务正在运行。'
    await openSettings()
    button('立即检查并更新').click()
    await poll(statusLine).toBe('已有更新任务正在运行。')
    language.value = 'en'
    await nextTick()
    expect(statusLine()).toBe('An update is already running.')
  })

  it('offers a found version in a notice that opens the dialog', async () => {
    host.answers.check_online_update = () => '1.2.0'
    const notice = () => root.querySelector('.update-notice')
    expect(notice()).toBeNull()
    await updates.checkNow()
    await nextTick()
    expect(notice().textContent.trim()).toBe('发现新版本 1.2.0 · 查看更新')
    notice().click()
    await nextTick()
    expect(dialog().open).toBe(true)
    expect(notice()).toBeNull()
    expect(statusLine()).toBe('发现新版本 1.2.0')
    closeButton().click()
    language.value = 'en'
    await nextTick()
    expect(notice().textContent.trim()).toBe('Update available 1.2.0 · View update')
  })
})

describe('the local update', () => {
  const localButton = () => dialog().querySelector('.settings-local button')

  it('leaves everything as it was when the file dialog is cancelled', async () => {
    await openSettings()
    localButton().click()
    await poll(() => calls('open_dialog').length).toBe(1)
    expect(calls('open_dialog')[0].args).toEqual({
      multiple: false,
      directory: false,
      filters: [{ name: 'Vexa PDF update', extensions: ['json'] }],
    })
    await poll(() => localButton().disabled).toBe(false)
    expect(feedback()).toBe('')
    expect(localButton().textContent.trim()).toBe('检查本地更新包')
    expect(calls('local_update')).toEqual([])
  })

  it('checks the chosen package, then installs it after the shell has saved', async () => {
    host.answers.local_update = () => '1.3.0'
    host.dialogAnswers.push('/media/VexaPDF.update.json')
    await openDocument()
    await openSettings()
    localButton().click()
    await poll(feedback).toBe('可更新至 1.3.0')
    expect(calls('local_update')[0].args).toEqual({ path: '/media/VexaPDF.update.json', install: false })
    expect(localButton().textContent.trim()).toBe('安装 1.3.0')
    expect(savedRecent()).toBeUndefined()
    localButton().click()
    await poll(feedback).toBe('安装程序已启动。')
    expect(calls('local_update')[1].args).toEqual({ path: '/media/VexaPDF.update.json', install: true })
    expect(savedRecent()).toEqual(['/d/a.pdf'])
    expect(localButton().textContent.trim()).toBe('检查本地更新包')
  })

  it('says when a package holds nothing newer, and shows a failure in the feedback', async () => {
    host.answers.local_update = () => ''
    host.dialogAnswers.push('/media/VexaPDF.update.json', '/media/other.json')
    await openSettings()
    localButton().click()
    await poll(feedback).toBe('此更新包没有更新的版本。')
    host.refusals.local_update = '更新签名验证失败'
    localButton().click()
    await poll(feedback).toBe('更新签名验证失败')
    language.value = 'en'
    await nextTick()
    expect(feedback()).toBe('Update signature verification failed.')
    expect(localButton().disabled).toBe(false)
  })
})
