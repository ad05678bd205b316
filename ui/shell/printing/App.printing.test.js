// Printing and page-image copy from the shell's app bar, in a real browser
// engine, with the host's side played from memory: inside the desktop
// program the host prints the sheets, so the browser's own print must never
// be called.
import { desktopHost } from '../test-support/desktopHost.js'
import { createApp } from 'vue'
import { commands, userEvent } from 'vitest/browser'
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest'
import { corpusFile } from '../../viewer/test-support/hostDouble.js'
import { makePdf } from '../../viewer/test-support/makePdf.js'
import App from '../App.vue'
import { language } from '../../common/i18n.js'

const poll = (read, timeout = 15000) => expect.poll(read, { timeout })
const realPrint = window.print
let files
let app
let root
let host
let browserPrints

beforeAll(async () => {
  files = {
    '/d/a4.pdf': makePdf({ pages: 3, size: [595, 842] }),
    '/d/mixed.pdf': makePdf({ pages: [{ size: [842, 595] }, { size: [595, 842] }, { size: [595, 842] }] }),
    '/d/posters.pdf': makePdf({ pages: 10, size: [2384, 3370] }),
    '/d/no-print.pdf': await corpusFile('encrypted-ownerpw-rc4-novapdf.pdf'),
    '/d/no-copy.pdf': await corpusFile('encrypted-ownerpw-rc4-40bit.pdf'),
  }
})

async function start(path) {
  localStorage.clear()
  host = desktopHost(files, { waiting: [path] })
  host.seen = () => ({
    pages: [...document.querySelectorAll('#print-document > section')].map((section) => section.dataset.sourcePage),
    overlay: root.querySelector('.print-progress')?.textContent.trim(),
  })
  browserPrints = 0
  window.print = () => {
    browserPrints += 1
  }
  root = document.createElement('div')
  document.body.append(root)
  app = createApp(App)
  app.mount(root)
  await poll(() => root.querySelector('.page-field')?.value).toBe('1')
  await poll(() => root.querySelector('.loading-overlay')).toBeNull()
}
afterEach(() => {
  app.unmount()
  root.remove()
  window.print = realPrint
  language.value = 'zh'
})

const printButton = () => root.querySelector('.print-button')
const button = (text) => [...root.querySelectorAll('button')].find((item) => item.textContent.trim() === text)
const dialogButton = (text) =>
  [...document.querySelectorAll('dialog button')].find((item) => item.textContent.trim() === text)
const toast = () => root.querySelector('[role="alert"]')?.textContent.trim() ?? null
const pressPrintShortcut = () => userEvent.keyboard('{Control>}p{/Control}')

describe('printing from the shell', () => {
  it('offers the print button with its shortcut and has the host print each page on its own sheet', async () => {
    await start('/d/mixed.pdf')
    expect(printButton().title).toBe('打印 (Ctrl+P)')
    expect(printButton().disabled).toBe(false)
    await pressPrintShortcut()
    await poll(() => dialogButton('继续打印')).toBeTruthy()
    expect(printButton().disabled).toBe(true)
    expect(document.querySelector('dialog').textContent).toContain('当前页 · 1')
    await userEvent.click(
      [...document.querySelectorAll('dialog label')].find((label) => label.textContent.includes('指定页面')),
    )
    await userEvent.fill(document.querySelector('dialog input[type="text"]'), '1-2')
    await userEvent.click(dialogButton('继续打印'))
    await poll(() => host.prints.length).toBe(1)
    const [{ sheets, seen }] = host.prints
    expect(seen).toEqual({ pages: ['1', '2'], overlay: '正在准备打印 2 / 2取消' })
    const pixels = await Promise.all(
      sheets.map(async ({ png }) => {
        const bitmap = await createImageBitmap(png)
        return [bitmap.width, bitmap.height]
      }),
    )
    expect(sheets.map(({ width, height }) => [width, height])).toEqual([
      [842, 595],
      [595, 842],
    ])
    expect(pixels).toEqual([
      [1684, 1190],
      [1190, 1684],
    ])
    // Each image travels on its own: no request holds all of them.
    expect(host.calls.filter((call) => call.name === 'print_sheet').map((call) => call.args.png.size)).toEqual(
      sheets.map(({ png }) => png.size),
    )
    await poll(() => printButton().disabled).toBe(false)
    expect(browserPrints).toBe(0)
    expect(document.getElementById('print-document')).toBeNull()
    expect(root.querySelector('.print-progress')).toBeNull()
    expect(toast()).toBeNull()
  })

  it("shows the host's failure to print as it is", async () => {
    await start('/d/a4.pdf')
    host.refusals.print = '打印失败。'
    printButton().click()
    await poll(() => dialogButton('继续打印')).toBeTruthy()
    await userEvent.click(dialogButton('继续打印'))
    await poll(toast).toBe('打印失败。')
    expect(document.getElementById('print-document')).toBeNull()
    expect(printButton().disabled).toBe(false)
  })

  it('cancels while preparing without a message and without printing', async () => {
    await start('/d/posters.pdf')
    printButton().click()
    await poll(() => dialogButton('继续打印')).toBeTruthy()
    await userEvent.click(
      [...document.querySelectorAll('dialog label')].find((label) => label.textContent.includes('全部页面')),
    )
    await userEvent.click(dialogButton('继续打印'))
    await poll(() => root.querySelector('.print-progress')?.textContent ?? '', 30000).toMatch(
      /正在准备打印 [2-9] \/ 10/,
    )
    button('取消').click()
    await poll(() => root.querySelector('.print-progress')).toBeNull()
    expect(document.getElementById('print-document')).toBeNull()
    expect(host.prints).toEqual([])
    expect(toast()).toBeNull()
    expect(printButton().disabled).toBe(false)
  })

  // The host prints the last sheets only after they were all prepared; the
  // overlay's Cancel must still reach it, and a failure must not be hidden.
  it.each([
    ['is cancelled there and ends without a message', () => null, null],
    [
      'still shows a failure the host reports afterwards',
      () => {
        throw '打印页面的图像无法读取。'
      },
      '打印页面的图像无法读取。',
    ],
  ])("Cancel while the host prints: the host's print %s", async (_, settle, shown) => {
    await start('/d/a4.pdf')
    const printing = Promise.withResolvers()
    host.shellAnswers.print = () => printing.promise.then(settle)
    printButton().click()
    await poll(() => dialogButton('继续打印')).toBeTruthy()
    await userEvent.click(dialogButton('继续打印'))
    await poll(() => host.calls.some((call) => call.name === 'print')).toBe(true)
    button('取消').click()
    await poll(() => host.calls.some((call) => call.name === 'cancel_print')).toBe(true)
    expect(root.querySelector('.print-progress')).not.toBeNull()
    printing.resolve()
    await poll(() => root.querySelector('.print-progress')).toBeNull()
    expect(toast()).toBe(shown)
    expect(document.getElementById('print-document')).toBeNull()
  })

  it('shows the refusal of a document that forbids printing', async () => {
    await start('/d/no-print.pdf')
    await pressPrintShortcut()
    await poll(() => dialogButton('继续打印')).toBeTruthy()
    await userEvent.click(dialogButton('继续打印'))
    await poll(toast).toBe('此 PDF 不允许打印。')
    expect(host.prints).toEqual([])
    language.value = 'en'
    await poll(toast).toBe('This PDF does not allow printing.')
  })
})

describe('copying the page image', () => {
  it('puts the current page on the clipboard as a PNG and tells so for 3.5 seconds', async () => {
    await commands.grantClipboard()
    await start('/d/a4.pdf')
    const copy = button('复制当前页为图片')
    expect(copy.nextElementSibling.textContent.trim()).toBe('导出当前页')
    await userEvent.click(copy)
    const notice = () => root.querySelector('.notice')?.textContent.trim() ?? null
    await poll(notice).toBe('a4.pdf · 第 1 页已复制，可直接粘贴。')
    const [item] = await navigator.clipboard.read()
    expect(item.types).toContain('image/png')
    const bitmap = await createImageBitmap(await item.getType('image/png'))
    expect([bitmap.width, bitmap.height]).toEqual([1190, 1684])
    await poll(notice, 6000).toBeNull()
  })

  it('names a missing clipboard', async () => {
    await start('/d/a4.pdf')
    // A browser without the asynchronous clipboard cannot be had here; its
    // absence is played by hiding the clipboard for this test.
    const clipboard = Object.getOwnPropertyDescriptor(Navigator.prototype, 'clipboard')
    Object.defineProperty(Navigator.prototype, 'clipboard', { configurable: true, get: () => undefined })
    try {
      await userEvent.click(button('复制当前页为图片'))
      await poll(toast).toBe('系统剪贴板不可用，请使用“导出当前页”。')
    } finally {
      Object.defineProperty(Navigator.prototype, 'clipboard', clipboard)
    }
  })

  // Headless Chromium grants every write after a click, so the system's
  // refusal and other write failures are played by the clipboard's write.
  it.each([
    [new DOMException('Write permission denied.', 'NotAllowedError'), '系统未允许写入剪贴板，请使用“导出当前页”。'],
    [new TypeError('Failed to execute write'), 'TypeError: Failed to execute write'],
  ])('names a write the clipboard fails with %s', async (failure, text) => {
    await start('/d/a4.pdf')
    const write = vi.spyOn(navigator.clipboard, 'write').mockImplementation(async (items) => {
      await items[0].getType('image/png')
      throw failure
    })
    try {
      await userEvent.click(button('复制当前页为图片'))
      await poll(toast).toBe(text)
      expect(write).toHaveBeenCalledTimes(1)
      expect(root.querySelector('.notice')).toBeNull()
    } finally {
      write.mockRestore()
    }
  })

  it('shows the refusal of a document that forbids copying', async () => {
    await commands.grantClipboard()
    await start('/d/no-copy.pdf')
    await userEvent.click(button('复制当前页为图片'))
    await poll(toast).toBe('此 PDF 不允许复制内容。')
    expect(root.querySelector('.notice')).toBeNull()
  })
})
