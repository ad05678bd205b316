// The settings dialog in the plain-browser preview: nothing is scheduled, and
// every action that needs the desktop program says so.
import { createApp, nextTick } from 'vue'
import { afterEach, beforeEach, expect, it, vi } from 'vitest'
import App from '../App.vue'
import { language } from '../../common/i18n.js'
import { updates } from '../updates/updates.js'

let app
let root
beforeEach(() => {
  localStorage.clear()
  updates.status.value = 'idle'
  updates.failure.value = ''
  root = document.createElement('div')
  document.body.append(root)
  app = createApp(App)
  app.mount(root)
})
afterEach(() => {
  vi.useRealTimers()
  app.unmount()
  root.remove()
  language.value = 'zh'
})

const dialog = () => root.querySelector('dialog.settings-dialog')
const button = (label) => [...dialog().querySelectorAll('button')].find((b) => b.textContent.trim() === label)
const feedback = () => dialog().querySelector('.settings-feedback')?.textContent.trim() ?? ''
const statusLine = () => dialog().querySelector('.settings-status')?.textContent.trim() ?? ''

async function openSettings() {
  root.querySelector('.app-bar [aria-label="设置"]').click()
  await nextTick()
}

it('schedules no check', async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] })
  app.unmount()
  app = createApp(App)
  app.mount(root)
  vi.advanceTimersByTime(120000)
  window.dispatchEvent(new Event('focus'))
  await nextTick()
  expect(updates.status.value).toBe('idle')
})

it.each([
  ['管理默认应用', feedback],
  ['检查本地更新包', feedback],
  ['立即检查并更新', statusLine],
])('the button %s explains that it needs the desktop program', async (label, shownLine) => {
  await openSettings()
  button(label).click()
  await nextTick()
  expect(shownLine()).toBe('请在 Windows 桌面版使用此功能。')
  language.value = 'en'
  await nextTick()
  expect(shownLine()).toBe('Open the Windows desktop app to use this feature.')
})
