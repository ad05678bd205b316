// The work modes in the real App, with the desktop host played from memory:
// options and what resets them, the output dialogs, starting, every kind of
// "conversion" record, cancelling, opening the result and the Word precheck.
import { desktopHost, hostEvent } from '../test-support/desktopHost.js'
import { createApp, nextTick } from 'vue'
import { afterEach, beforeAll, describe, expect, it } from 'vitest'
import { corpusFile } from '../../viewer/test-support/hostDouble.js'
import { makePdf } from '../../viewer/test-support/makePdf.js'
import App from '../App.vue'
import { language } from '../../common/i18n.js'

const poll = (read) => expect.poll(read, { timeout: 15000 })
const files = {
  '/d/a.pdf': makePdf({ pages: 3 }),
  '/d/b.pdf': makePdf({ pages: 2 }),
  '/d/turned.pdf': makePdf({ pages: [{}, { rotate: 90 }, {}] }),
}
beforeAll(async () => {
  files['/d/scan.pdf'] = await corpusFile('scanned-imageonly-form-damaged.pdf')
})

let app
let root
let host
async function mount(waiting = ['/d/a.pdf']) {
  localStorage.clear()
  host = desktopHost(files, { waiting })
  root = document.createElement('div')
  document.body.append(root)
  app = createApp(App)
  app.mount(root)
  await poll(() => root.querySelector('[role="tab"][aria-selected="true"]')?.textContent.trim()).toBe(
    waiting.at(-1).split('/').pop(),
  )
  await poll(() => root.querySelector('.loading-overlay')).toBeNull()
}
afterEach(() => {
  app.unmount()
  root.remove()
  language.value = 'zh'
})

const buttons = () => [...root.querySelectorAll('button')]
const button = (label) => buttons().find((element) => element.textContent.trim() === label)
const modeButton = (label) =>
  [...root.querySelectorAll('.workspace-modes button')].find((b) => b.textContent.trim() === label)
const toast = () => root.querySelector('[role="alert"] .toast-text')?.textContent.trim() ?? ''
const outputText = () => root.querySelector('.output-path')?.textContent.trim()
const progress = () => root.querySelector('.progress-card')
const message = () => root.querySelector('.progress-message')?.textContent.trim()
const checkedScope = () => root.querySelector('input[type="radio"]:checked')?.value
const calls = (name) => host.calls.filter((call) => call.name === name)
const flush = async () => {
  await new Promise((resolve) => setTimeout(resolve, 0))
  await nextTick()
}

async function enter(label) {
  modeButton(label).click()
  await nextTick()
}

async function chooseOutput(path) {
  host.dialogAnswers.push(path)
  root.querySelector('.output-row button').click()
  await poll(outputText).toBe(path)
}

async function startWith(path) {
  await chooseOutput(path)
  root.querySelector('.start-button').click()
  await poll(() => calls('start_conversion').length).toBeGreaterThan(0)
  return calls('start_conversion').at(-1).args.request
}

function selectScope(value) {
  const radio = root.querySelector(`input[type="radio"][value="${value}"]`)
  radio.checked = true
  radio.dispatchEvent(new Event('change'))
  return nextTick()
}

describe('mode changes', () => {
  it('preselect the current page from reading and all pages from another mode', async () => {
    await mount()
    button('导出当前页').click()
    await nextTick()
    expect(root.querySelector('h1').textContent).toBe('PDF 转图片')
    expect(checkedScope()).toBe('current')
    expect(root.querySelector('input[value="current"]').parentElement.textContent.trim()).toBe('当前页 · 1')
    await enter('PDF 转 Word')
    await enter('PDF 转图片')
    expect(checkedScope()).toBe('all')
  })

  it('empty the output and the result but keep format and resolution', async () => {
    await mount()
    await enter('PDF 转图片')
    button('JPG体积更小').click()
    button('300 DPI').click()
    await chooseOutput('/out/images')
    await enter('压缩 PDF')
    expect(outputText()).toBe('请选择压缩副本的保存位置')
    await startWith('/out/a_压缩.pdf')
    hostEvent('conversion', { type: 'done', output: '/out/a_压缩.pdf', originalBytes: 2000, outputBytes: 1000 })
    hostEvent('conversion-idle')
    await nextTick()
    expect(progress()).not.toBeNull()
    await enter('PDF 转图片')
    expect(progress()).toBeNull()
    expect(outputText()).toBe('请选择保存图片的文件夹')
    expect(button('JPG体积更小').getAttribute('aria-pressed')).toBe('true')
    expect(button('300 DPI').getAttribute('aria-pressed')).toBe('true')
  })

  it('are reset by activating another tab: scope, pages, output and method', async () => {
    await mount(['/d/a.pdf', '/d/b.pdf'])
    await enter('压缩 PDF')
    root.querySelector('input[value="balanced"]').click()
    await nextTick()
    expect(root.querySelector('.setting-hint').textContent).toContain('适合扫描件和照片')
    await chooseOutput('/out/b.pdf')
    root.querySelector('[role="tab"]').click()
    await poll(() => root.querySelector('.panel-file strong')?.textContent).toBe('a.pdf')
    expect(root.querySelector('input[value="balanced"]').checked).toBe(false)
    expect(root.querySelector('input[value="lossless"]').checked).toBe(true)
    expect(outputText()).toBe('请选择压缩副本的保存位置')
  })
})

describe('choosing the output', () => {
  it.each([
    ['压缩 PDF', 'zh', { defaultPath: 'a_压缩.pdf', filters: [{ name: 'PDF 文档', extensions: ['pdf'] }] }],
    ['PDF 转 Word', 'zh', { defaultPath: 'a.docx', filters: [{ name: 'Word 文档', extensions: ['docx'] }] }],
    [
      'Compress PDF',
      'en',
      { defaultPath: 'a_compressed.pdf', filters: [{ name: 'PDF document', extensions: ['pdf'] }] },
    ],
  ])('in %s (%s) proposes a name in the save dialog', async (mode, lang, options) => {
    await mount()
    language.value = lang
    await nextTick()
    await enter(mode)
    await poll(() => button(lang === 'en' ? 'Browse' : '浏览')?.disabled).toBe(false)
    button(lang === 'en' ? 'Browse' : '浏览').click()
    await poll(() => calls('save_dialog').length).toBe(1)
    expect(calls('save_dialog')[0].args).toEqual(options)
  })

  it('asks for one folder for images', async () => {
    await mount()
    await enter('PDF 转图片')
    await chooseOutput('/out/pictures')
    expect(calls('open_dialog').at(-1).args).toEqual({ multiple: false, directory: true, filters: [] })
  })

  it('refuses the document itself as the compressed copy, also written with extra separators', async () => {
    await mount()
    await enter('压缩 PDF')
    await chooseOutput('/out/first.pdf')
    host.dialogAnswers.push('/d//./a.pdf')
    button('浏览').click()
    await poll(toast).toBe('请选择与原文件不同的保存位置或文件名。')
    expect(outputText()).toBe('请选择压缩副本的保存位置')
    // Letter case counts on this build's file systems: another name is another file.
    await chooseOutput('/d/A.pdf')
    expect(toast()).toBe('')
  })

  it('changes nothing when the dialog is cancelled, and shows a dialog failure', async () => {
    await mount()
    await enter('PDF 转 Word')
    await chooseOutput('/out/a.docx')
    host.dialogAnswers.push(null)
    button('浏览').click()
    await flush()
    expect(outputText()).toBe('/out/a.docx')
    host.refusals.save_dialog = '对话框无法打开'
    button('浏览').click()
    await poll(toast).toBe('对话框无法打开')
    expect(outputText()).toBe('/out/a.docx')
    expect(button('浏览').disabled).toBe(false)
  })
})

describe('starting', () => {
  it('opens the output dialog first and starts nothing when it is cancelled', async () => {
    await mount()
    await enter('PDF 转图片')
    button('开始转换').click()
    await poll(() => calls('open_dialog').length).toBe(1)
    await flush()
    expect(calls('start_conversion')).toEqual([])

    host.dialogAnswers.push('/out/pictures')
    button('开始转换').click()
    await poll(() => calls('start_conversion').length).toBe(1)
    expect(calls('start_conversion')[0].args.request).toEqual({
      id: expect.any(String),
      kind: 'images',
      output: '/out/pictures',
      format: 'png',
      dpi: 200,
      password: '',
      pages: '1',
    })
    expect(message()).toBe('正在启动本地转换组件…')
  })

  it('sends the custom pages exactly as typed and refuses a blank text', async () => {
    await mount()
    await enter('PDF 转图片')
    await chooseOutput('/out/pictures')
    await selectScope('custom')
    const field = root.querySelector('.custom-pages')
    expect(field.placeholder).toBe('如 1-3,5,8')
    field.value = '   '
    field.dispatchEvent(new Event('input'))
    button('开始转换').click()
    await poll(toast).toBe('请输入要转换的页码。')
    expect(calls('start_conversion')).toEqual([])
    field.value = ' 1-2, 3 '
    field.dispatchEvent(new Event('input'))
    button('开始转换').click()
    await poll(() => calls('start_conversion').length).toBe(1)
    expect(calls('start_conversion')[0].args.request.pages).toBe(' 1-2, 3 ')
  })

  it('sends a compression with its method and shows the host refusal of a start', async () => {
    await mount()
    await enter('压缩 PDF')
    root.querySelector('input[value="balanced"]').click()
    host.refusals.start_conversion = '已有转换正在进行，请等待或取消。'
    const request = await startWith('/out/a_压缩.pdf')
    expect(request).toEqual({ id: request.id, kind: 'compress', output: '/out/a_压缩.pdf', compression: 'balanced' })
    await poll(toast).toBe('已有转换正在进行，请等待或取消。')
    expect(progress()).toBeNull()
    expect(button('开始压缩').disabled).toBe(false)
    expect(modeButton('PDF 阅读').disabled).toBe(false)
  })
})

describe('the records of a running job', () => {
  it('show progress and lock the shell until the job is idle', async () => {
    await mount()
    await enter('PDF 转图片')
    await startWith('/out/pictures')
    hostEvent('conversion', {
      type: 'progress',
      message: '已完成 1/3 页',
      completed: 1,
      total: 3,
      output: '/out/pictures/a',
    })
    await nextTick()
    expect(message()).toBe('已完成 1/3 页')
    expect(root.querySelector('.progress-percent').textContent).toBe('33%')
    expect(root.querySelector('.progress-bar').style.width).toBe('33%')
    expect(modeButton('PDF 转 Word').disabled).toBe(true)
    expect(root.querySelector('[role="tab"]').disabled).toBe(true)
    expect(button('浏览').disabled).toBe(true)
    expect(button('取消转换').disabled).toBe(false)

    language.value = 'en'
    await nextTick()
    expect(message()).toBe('Exported 1/3 pages')
    language.value = 'zh'
    hostEvent('conversion', {
      type: 'done',
      message: '图片转换完成',
      completed: 3,
      total: 3,
      output: '/out/pictures/a',
    })
    await nextTick()
    expect(message()).toBe('图片转换完成')
    // The result's actions wait for the end of the job.
    expect(button('打开文件夹')).toBeUndefined()
    hostEvent('conversion-idle')
    await nextTick()
    expect(progress().classList.contains('success')).toBe(true)
    expect(root.querySelector('.progress-percent')).toBeNull()
    expect(root.querySelector('.result-path').title).toBe('/out/pictures/a')
    expect(modeButton('PDF 转 Word').disabled).toBe(false)
    expect(button('重新转换')).toBeDefined()
    button('打开文件夹').click()
    await poll(() => calls('open_output').length).toBe(1)
    expect(calls('open_output')[0].args).toEqual({ path: '/out/pictures/a', folder: true })
  })

  it.each([
    [
      'PDF 转图片',
      { completed: 3, total: 10, output: '/out/pictures/a' },
      '已取消转换 · 已导出 3 张图片。',
      'Export canceled · 3 images saved.',
      true,
    ],
    [
      'PDF 转图片',
      { completed: 0, total: 0, message: '已取消转换。' },
      '已取消转换 · 已导出 0 张图片。',
      'Export canceled · 0 images saved.',
      false,
    ],
    ['PDF 转 Word', { message: '已取消转换。' }, '已取消转换。', 'Conversion canceled.', false],
    ['压缩 PDF', { message: '已取消转换。' }, '已取消压缩。', 'Compression canceled.', false],
  ])(
    'of a cancelled job in %s show the count and the folder when there is one',
    async (mode, record, shown, english, folder) => {
      await mount(mode === 'PDF 转 Word' ? ['/d/b.pdf'] : ['/d/a.pdf'])
      await enter(mode)
      await poll(() => root.querySelector('.start-button')?.disabled).toBe(false)
      await startWith(mode === '压缩 PDF' ? '/out/c.pdf' : '/out/x')
      button(mode === '压缩 PDF' ? '取消压缩' : '取消转换').click()
      await poll(() => calls('cancel_conversion').length).toBe(1)
      expect(button('正在取消…').disabled).toBe(true)
      hostEvent('conversion', { type: 'error', cancelled: true, ...record })
      hostEvent('conversion-idle')
      await nextTick()
      expect(message()).toBe(shown)
      expect(toast()).toBe('')
      expect(Boolean(button('打开文件夹'))).toBe(folder)
      language.value = 'en'
      await nextTick()
      expect(message()).toBe(english)
    },
  )

  it('of a failure show the message, or a text of the mode when it has none', async () => {
    await mount()
    language.value = 'en'
    await nextTick()
    await enter('Compress PDF')
    await startWith('/out/c.pdf')
    hostEvent('conversion', { type: 'error', message: 'PDF 压缩意外中断，请重试。' })
    hostEvent('conversion-idle')
    await poll(toast).toBe('Compression was interrupted. Try again.')
    expect(progress()).toBeNull()
    await startWith('/out/d.pdf')
    hostEvent('conversion', { type: 'error' })
    hostEvent('conversion-idle')
    await poll(toast).toBe('Compression failed.')
    await enter('PDF to images')
    await startWith('/out/x')
    hostEvent('conversion', { type: 'error', message: '' })
    hostEvent('conversion-idle')
    await poll(toast).toBe('Conversion failed.')
  })

  it('keep the job running when cancelling fails', async () => {
    await mount()
    await enter('PDF 转图片')
    await startWith('/out/x')
    host.refusals.cancel_conversion = 'Operation not permitted (os error 1)'
    button('取消转换').click()
    await poll(toast).toBe('Operation not permitted (os error 1)')
    expect(button('取消转换').disabled).toBe(false)
  })
})

describe('a compression result', () => {
  it('shows the sizes and the saving and opens the copy as a tab', async () => {
    await mount()
    await enter('压缩 PDF')
    await startWith('/d/b.pdf')
    expect(message()).toBe('正在压缩 PDF…')
    hostEvent('conversion', { type: 'done', output: '/d/b.pdf', originalBytes: 1536, outputBytes: 1024 })
    hostEvent('conversion-idle')
    await nextTick()
    expect(message()).toBe('已保存压缩副本')
    expect(root.querySelector('.progress-sizes').textContent.replace(/\s+/g, ' ').trim()).toBe(
      '原始大小 1.5 KB · 压缩后 1 KB · 节省 33.3%',
    )
    expect(button('重新压缩')).toBeDefined()
    button('打开压缩副本').click()
    await poll(() => root.querySelector('[role="tab"][aria-selected="true"]')?.textContent.trim()).toBe('b.pdf')
    await poll(() => root.querySelector('.reader-toolbar')).not.toBeNull()
  })

  it('that is not smaller shows only the size before and offers nothing to open', async () => {
    await mount()
    await enter('压缩 PDF')
    await startWith('/out/c.pdf')
    hostEvent('conversion', { type: 'done', originalBytes: 2048, outputBytes: 2100 })
    hostEvent('conversion-idle')
    await nextTick()
    expect(message()).toBe('此设置未能进一步缩小文件，未生成副本。')
    expect(root.querySelector('.progress-sizes').textContent.trim()).toBe('原始大小 2 KB')
    expect(button('打开文件夹')).toBeUndefined()
    expect(button('打开压缩副本')).toBeUndefined()
    expect(progress().classList.contains('success')).toBe(false)
    root.querySelector('input[value="balanced"]').click()
    await nextTick()
    expect(progress()).toBeNull()
  })
})

describe('Word', () => {
  it('waits for the precheck, converts and asks to review turned pages', async () => {
    await mount(['/d/turned.pdf'])
    await enter('PDF 转 Word')
    await poll(() => [...root.querySelectorAll('.precheck-line')].map((line) => line.textContent.trim())).toEqual([
      '含可编辑文字的页码 · 1–3',
      '含旋转页面或文字，导出后请核对 · 2',
    ])
    expect(root.querySelector('.precheck').getAttribute('aria-live')).toBe('polite')
    const request = await startWith('/out/turned.docx')
    expect(request).toMatchObject({ kind: 'word', output: '/out/turned.docx', pages: '', format: 'png', dpi: 200 })
    hostEvent('conversion', { type: 'done', message: 'Word 转换完成', output: '/out/turned.docx' })
    hostEvent('conversion-idle')
    await nextTick()
    expect(root.querySelector('.progress-note').textContent.replace(/\s+/g, ' ').trim()).toBe(
      '请对照原稿核对旋转页文字和方向 · 2',
    )
    button('打开 Word 文件').click()
    await poll(() => calls('open_output').length).toBe(1)
    expect(calls('open_output')[0].args).toEqual({ path: '/out/turned.docx', folder: false })
  })

  it('offers images instead for a document without text layers', async () => {
    await mount(['/d/scan.pdf'])
    await enter('PDF 转 Word')
    await poll(() => button('导出为图片')).toBeDefined()
    expect(root.querySelector('.output-row')).toBeNull()
    expect(root.querySelector('.start-button')).toBeNull()
    expect(root.querySelector('.precheck-line').textContent).toContain('无文字层，只能作为图像或空白页保留 · 1')
    button('导出为图片').click()
    await nextTick()
    expect(root.querySelector('h1').textContent).toBe('PDF 转图片')
    expect(checkedScope()).toBe('all')
    expect(root.querySelector('.output-row')).not.toBeNull()
  })
})
