// Conversions in the real window with the real converter, driven through the
// conversion panel as a user drives it. Only the answers of the native file
// dialogs come from the test (WebDriver cannot reach them); the panel's own
// code path, the bridge, the host's job manager, the converter and the
// "conversion" records that the panel shows are all the program's own.
import assert from 'node:assert/strict'
import { existsSync, readdirSync, readFileSync, symlinkSync } from 'node:fs'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { after, describe, it } from 'node:test'
import { By } from 'selenium-webdriver'
import {
  closeWindowTool, corpusDir, dialogCalls, hostCall, makeUser, processesOf, queueDialogAnswer, readerBinary,
  recordingOpener, runTool, stopDisplay, waitFor,
} from './rig.mjs'
import {
  bodyText, chooseMode, click, converterBinary, copyToUser, open, progressMessage, textOf, toast,
} from './panel.mjs'

after(stopDisplay)

// What the desktop's handler was given: GIO hands a local file over as a
// path or as a file URI, depending on the handler's declaration.
async function openedBy(log) {
  const given = await waitFor(() => existsSync(log) && readFileSync(log, 'utf8').trim(), { what: 'the opener' })
  return given.startsWith('file:') ? fileURLToPath(given) : given
}

const pngsIn = (folder) => readdirSync(folder).filter((name) => name.endsWith('.png'))

describe('conversions in the reader window', () => {
  it('exports three pages to PNG and opens their folder, then cancels a long export part way', async (t) => {
    const user = makeUser()
    const opened = recordingOpener(user)
    const paper = copyToUser(user, 'latin-paper-tracemonkey.pdf', 'paper.pdf')
    const large = copyToUser(user, 'large-latin-notation-930p.pdf', 'large.pdf')
    const driver = await open(t, user, [paper, large])

    await click(driver, 'paper.pdf')
    await chooseMode(driver, 'PDF 转图片')
    await driver.findElement(By.css('input[value="custom"]')).click()
    await driver.findElement(By.css('.custom-pages')).sendKeys('1-3')
    await queueDialogAnswer(driver, user.files)
    // Without an output the start asks for the folder first, then starts.
    await click(driver, '开始转换')
    await waitFor(async () => (await progressMessage(driver)) === '图片转换完成', { timeout: 60000, what: 'the export' })
    await click(driver, '打开文件夹')
    const folder = await driver.findElement(By.css('.result-path')).getAttribute('title')
    assert.deepEqual(pngsIn(folder).sort(), ['1.png', '2.png', '3.png'])
    assert.deepEqual(readFileSync(join(folder, '1.png')).subarray(1, 4).toString(), 'PNG')
    assert.deepEqual((await dialogCalls(driver)).map((call) => call.options),
      [{ multiple: false, directory: true, filters: [] }])
    assert.equal(await openedBy(opened), folder)
    assert.equal((await hostCall(driver, 'open_output', { path: folder, folder: true })).body, null)
    const refused = await hostCall(driver, 'open_output', { path: paper, folder: true })
    assert.deepEqual([refused.ok, refused.body], [false, '只能打开本次转换产生的文件。'])

    await click(driver, 'large.pdf')
    await click(driver, '300 DPI')
    await queueDialogAnswer(driver, user.files)
    await click(driver, '开始转换')
    await waitFor(async () => /^已完成 [1-9][0-9]*\/930 页$/.test(await progressMessage(driver) ?? ''), {
      timeout: 60000, what: 'the first pages',
    })
    await click(driver, '取消转换')
    await waitFor(async () => (await progressMessage(driver))?.startsWith('已取消转换 · 已导出'), {
      timeout: 60000, what: 'the cancelled export',
    })
    const cancelledFolder = await driver.findElement(By.css('.result-path')).getAttribute('title')
    const written = pngsIn(cancelledFolder).length
    assert.ok(written > 0 && written < 930, `${written} images`)
    assert.equal(await progressMessage(driver), `已取消转换 · 已导出 ${written} 张图片。`)
    assert.ok(await driver.findElement(By.xpath("//button[normalize-space()='打开文件夹']")).isEnabled())
    assert.deepEqual(processesOf(converterBinary, user), [])
  })

  it('converts a text PDF to Word, and offers images for a document without text layers', async (t) => {
    const user = makeUser()
    const opened = recordingOpener(user)
    const paper = copyToUser(user, 'latin-paper-tracemonkey.pdf', 'paper.pdf')
    const scan = copyToUser(user, 'scanned-imageonly-form-damaged.pdf', 'scan.pdf')
    const driver = await open(t, user, [paper, scan])

    await chooseMode(driver, 'PDF 转 Word')
    await waitFor(async () => (await bodyText(driver)).includes('导出为图片'), { timeout: 60000, what: 'the precheck' })
    assert.equal((await driver.findElements(By.css('.output-row'))).length, 0)
    assert.equal((await driver.findElements(By.css('.start-button'))).length, 0)

    await click(driver, 'paper.pdf')
    await waitFor(async () => (await textOf(driver, '.precheck-line')) === '含可编辑文字的页码 · 1–14', {
      timeout: 60000, what: 'the precheck',
    })
    const output = join(user.files, 'paper.docx')
    await queueDialogAnswer(driver, output)
    await click(driver, '开始转换')
    await waitFor(async () => (await driver.findElements(By.xpath("//button[normalize-space()='打开 Word 文件']"))).length > 0, {
      timeout: 60000, what: 'the Word file',
    })
    assert.match(await progressMessage(driver), /^Word 转换完成/)
    assert.deepEqual((await dialogCalls(driver)).map((call) => call.options),
      [{ defaultPath: 'paper.docx', filters: [{ name: 'Word 文档', extensions: ['docx'] }] }])
    assert.equal(readFileSync(output).subarray(0, 2).toString(), 'PK')
    assert.deepEqual(readdirSync(user.files).filter((name) => name.endsWith('.partial')), [])
    await click(driver, '打开 Word 文件')
    assert.equal(await openedBy(opened), output)

    await click(driver, 'scan.pdf')
    await click(driver, '导出为图片')
    await waitFor(async () => (await textOf(driver, '.conversion-panel h1')) === 'PDF 转图片', { what: 'images' })
    assert.equal((await driver.findElements(By.css('.output-row'))).length, 1)
  })

  it('compresses a copy and opens it as a tab, and never over the document itself', async (t) => {
    const user = makeUser()
    const original = copyToUser(user, 'mixed-sizes-01.pdf', 'sizes.pdf')
    const alias = join(user.files, 'alias.pdf')
    symlinkSync(original, alias)
    const driver = await open(t, user, [original])

    await chooseMode(driver, '压缩 PDF')
    await queueDialogAnswer(driver, join(user.files, '.', 'sizes.pdf'))
    await click(driver, '浏览')
    await waitFor(async () => (await toast(driver)) === '请选择与原文件不同的保存位置或文件名。', { what: 'the refusal' })
    assert.equal(await textOf(driver, '.output-path'), '请选择压缩副本的保存位置')

    // Another name for the same file gets past the page; the converter refuses it.
    await queueDialogAnswer(driver, alias)
    await click(driver, '开始压缩')
    await waitFor(async () => (await toast(driver)) === '请选择与原文件不同的文件名，压缩副本不能覆盖原文件。', {
      timeout: 60000, what: "the converter's refusal",
    })
    assert.deepEqual(readFileSync(original), readFileSync(join(corpusDir, 'mixed-sizes-01.pdf')))

    const copy = join(user.files, 'sizes_压缩.pdf')
    await queueDialogAnswer(driver, copy)
    await click(driver, '浏览')
    await click(driver, '开始压缩')
    await waitFor(async () => (await progressMessage(driver)) === '已保存压缩副本', { timeout: 60000, what: 'the copy' })
    const sizes = await textOf(driver, '.progress-sizes')
    assert.match(sizes.replace(/\s+/g, ' '), /^原始大小 13\.42 KB · 压缩后 [0-9.]+ KB · 节省 [0-9.]+%$/)
    assert.ok(existsSync(copy))
    assert.equal((await dialogCalls(driver))[0].options.defaultPath, 'sizes_压缩.pdf')
    await click(driver, '打开压缩副本')
    await waitFor(async () => (await textOf(driver, '[role="tab"][aria-selected="true"]')) === 'sizes_压缩.pdf', {
      what: 'the copy in a tab',
    })
    await waitFor(async () => (await driver.findElements(By.css('.reader-toolbar'))).length > 0, { what: 'the Reader' })
  })

  it('stops the converter and removes its partial file when the window closes during a job', async (t) => {
    const user = makeUser()
    const large = copyToUser(user, 'large-latin-notation-930p.pdf', 'large.pdf')
    const driver = await open(t, user, [large])
    await chooseMode(driver, '压缩 PDF')
    await driver.findElement(By.css('input[value="balanced"]')).click()
    await queueDialogAnswer(driver, join(user.files, 'large_small.pdf'))
    await click(driver, '开始压缩')
    const partial = await waitFor(() => readdirSync(user.files).find((name) => name.endsWith('.partial')), {
      timeout: 60000, what: 'the partial file',
    })
    assert.match(partial, /^\.vexa-[0-9a-f]{32}\.partial$/)
    assert.equal(processesOf(converterBinary, user).length, 1)

    assert.equal(await runTool(closeWindowTool, ['large.pdf · VexaPDF阅读器'], user), 0)
    await waitFor(() => processesOf(readerBinary, user).length === 0, { timeout: 30000, what: 'the reader to end' })
    assert.deepEqual(processesOf(converterBinary, user), [])
    assert.deepEqual(readdirSync(user.files).sort(), ['large.pdf'])
  })
})
