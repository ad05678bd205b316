// The work modes in the plain-browser preview: documents can be shown, but
// nothing is chosen or converted.
import { createApp, nextTick } from 'vue'
import { afterEach, expect, it } from 'vitest'
import { makePdf } from '../../viewer/test-support/makePdf.js'
import App from '../App.vue'

const poll = (read) => expect.poll(read, { timeout: 15000 })
let app
let root
afterEach(() => {
  app.unmount()
  root.remove()
})

it.each([
  ['PDF 转图片', '.output-row button', '请选择桌面应用中的输出位置；浏览器预览仅支持阅读。'],
  ['PDF 转图片', '.start-button', '格式转换需要在 Windows 桌面应用内运行。'],
  ['压缩 PDF', '.start-button', 'PDF 压缩需要在 Windows 桌面应用内运行。'],
])('in %s the button %s refuses with a message', async (mode, selector, text) => {
  localStorage.clear()
  root = document.createElement('div')
  document.body.append(root)
  app = createApp(App)
  app.mount(root)
  const input = root.querySelector('input[type="file"]')
  const transfer = new DataTransfer()
  transfer.items.add(new File([makePdf({ pages: 2 })], 'a.pdf', { type: 'application/pdf' }))
  input.files = transfer.files
  input.dispatchEvent(new Event('change', { bubbles: true }))
  await poll(() => root.querySelector('.reader-toolbar')).not.toBeNull()
  await poll(() => root.querySelector('.loading-overlay')).toBeNull()
  ;[...root.querySelectorAll('.workspace-modes button')].find((button) => button.textContent.trim() === mode).click()
  await nextTick()
  root.querySelector(selector).click()
  await poll(() => root.querySelector('[role="alert"] .toast-text')?.textContent.trim()).toBe(text)
})
