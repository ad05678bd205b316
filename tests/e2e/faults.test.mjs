// Faults a user can meet, survived in the real window: each ends with one
// clear message, and nothing of the user's is lost or left behind. The
// converter is killed, the open file changes under the reader, the output
// folder's file system fills up (a small tmpfs mounted for the test, as
// root), the reader itself is killed, the page's storage is full, and the
// open file's share stops answering.
import assert from 'node:assert/strict'
import { execFileSync, spawn } from 'node:child_process'
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, statSync, truncateSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, describe, it } from 'node:test'
import { By } from 'selenium-webdriver'
import {
  answerDialogsFromTest, buildDir, corpusDir, hostCall, inPage, launchWithDriver, makeUser, processesOf, queueDialogAnswer,
  readerBinary, recordHostEvents, stopDisplay, waitFor, within,
} from './rig.mjs'
import {
  chooseMode, click, converterBinary, copyToUser, open, progressMessage, textOf, waitForToast,
} from './panel.mjs'
import { waitShown } from './window.mjs'

after(stopDisplay)

const partialsIn = (folder) => readdirSync(folder).filter((name) => name.endsWith('.partial'))

// A tmpfs of `size` at a new folder of the user's, unmounted when the test ends.
function smallFileSystem(t, user, size) {
  const folder = join(user.root, 'small')
  mkdirSync(folder)
  execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${size}`, 'tmpfs', folder])
  t.after(() => execFileSync('umount', ['-l', folder]))
  return folder
}

function killConverter(user) {
  const [pid] = processesOf(converterBinary, user)
  assert.ok(pid, 'a converter runs')
  process.kill(Number(pid), 'SIGKILL')
}

describe('a converter that is killed', () => {
  it('leaves the images it reported whole on disk, and says so once', async (t) => {
    const user = makeUser()
    const large = copyToUser(user, 'large-latin-notation-930p.pdf', 'large.pdf')
    const driver = await open(t, user, [large])
    const events = await recordHostEvents(driver)
    await chooseMode(driver, 'PDF 转图片')
    await driver.findElement(By.css('input[value="all"]')).click()
    await queueDialogAnswer(driver, user.files)
    await click(driver, '开始转换')
    await waitFor(async () => /^已完成 ([3-9]|[1-9][0-9]+)\/930 页$/.test((await progressMessage(driver)) ?? ''), {
      timeout: 60000, what: 'some pages',
    })
    killConverter(user)
    await waitForToast(driver, '转换组件意外停止。已完成的图片保留在输出目录。', 30000)
    const records = (await events()).filter(([name]) => name === 'conversion').map(([, payload]) => payload)
    const reported = records.filter((record) => record.type === 'progress' && record.output).at(-1)
    const images = readdirSync(reported.output)
    // Every image is whole (each is written aside and linked in at once):
    // at least the reported ones are on disk, and those that the workers
    // finished before they could report them.
    assert.ok(images.every((name) => /^[0-9]+\.png$/.test(name)), images.join(', '))
    assert.ok(images.length >= reported.completed && images.length < reported.total,
      `${images.length} images, ${reported.completed} reported`)
    for (const name of images) assert.equal(readFileSync(join(reported.output, name)).subarray(1, 4).toString(), 'PNG')
    assert.equal(records.filter((record) => ['done', 'error', 'cancelled'].includes(record.type)).length, 1)
    assert.equal(await progressMessage(driver), null)
    assert.ok(await driver.findElement(By.xpath("//button[normalize-space()='开始转换' or normalize-space()='重新转换']"))
      .isEnabled())
  })

  it('during a compression leaves no partial file and the earlier file of that name untouched', async (t) => {
    const user = makeUser()
    const large = copyToUser(user, 'large-latin-notation-930p.pdf', 'large.pdf')
    const earlier = join(user.files, 'large_small.pdf')
    writeFileSync(earlier, 'the earlier file')
    const driver = await open(t, user, [large])
    await chooseMode(driver, '压缩 PDF')
    await driver.findElement(By.css('input[value="balanced"]')).click()
    await queueDialogAnswer(driver, earlier)
    await click(driver, '开始压缩')
    await waitFor(() => partialsIn(user.files).length === 1, { timeout: 60000, what: 'the partial file' })
    killConverter(user)
    await waitForToast(driver, 'PDF 压缩意外中断，请重试。', 30000)
    assert.deepEqual(partialsIn(user.files), [])
    assert.equal(readFileSync(earlier, 'utf8'), 'the earlier file')
  })
})

describe('the open file changing while it is read', () => {
  // The first pages are read at once; the far ones only when they are shown.
  for (const [change, apply] of [
    ['truncated', (file) => truncateSync(file, 70000)],
    ['replaced by a smaller file', (file) => copyFileSync(join(corpusDir, 'mixed-sizes-01.pdf'), file)],
  ]) {
    it(`shows the file-changed text when the file is ${change}`, async (t) => {
      const user = makeUser()
      const file = copyToUser(user, 'large-latin-notation-930p.pdf', 'large.pdf')
      const driver = await open(t, user, [file])
      apply(file)
      const field = await driver.findElement(By.css('.page-field'))
      await field.clear()
      await field.sendKeys('900\n')
      await waitForToast(driver, '文件在读取过程中发生变化，请重新打开。', 30000)
    })
  }
})

describe('an output folder whose file system is full', () => {
  it('ends an image export with the write text and leaves only whole images', async (t) => {
    const user = makeUser()
    const small = smallFileSystem(t, user, '64k')
    const large = copyToUser(user, 'large-latin-notation-930p.pdf', 'large.pdf')
    const driver = await open(t, user, [large])
    await chooseMode(driver, 'PDF 转图片')
    await driver.findElement(By.css('input[value="all"]')).click()
    await click(driver, '150 DPI')
    await queueDialogAnswer(driver, small)
    await click(driver, '开始转换')
    // The job ends once every worker has finished the page it holds, and the
    // workers start with the heaviest pages.
    await waitForToast(driver, '无法写入输出位置，文件可能被占用或没有权限。请选择其他路径。', 120000)
    const [folder] = readdirSync(small)
    const images = folder ? readdirSync(join(small, folder)) : []
    assert.ok(images.every((name) => /^[0-9]+\.png$/.test(name)), images.join(', '))
    assert.deepEqual(processesOf(converterBinary, user), [])
  })

  for (const [mode, corpusName, name, start] of [
    ['PDF 转 Word', 'latin-paper-tracemonkey.pdf', 'paper.docx', '开始转换'],
    ['压缩 PDF', 'latin-paper-tracemonkey.pdf', 'paper_small.pdf', '开始压缩'],
  ]) {
    it(`ends ${mode} with the write text, removes the partial file and keeps the earlier ${name}`, async (t) => {
      const user = makeUser()
      const small = smallFileSystem(t, user, '64k')
      const paper = copyToUser(user, corpusName, 'paper.pdf')
      const earlier = join(small, name)
      writeFileSync(earlier, 'the earlier file')
      const driver = await open(t, user, [paper])
      await chooseMode(driver, mode)
      if (mode === 'PDF 转 Word') {
        await waitFor(async () => (await textOf(driver, '.precheck-line'))?.startsWith('含可编辑文字的页码'), {
          timeout: 60000, what: 'the precheck',
        })
      }
      await queueDialogAnswer(driver, earlier)
      await click(driver, start)
      await waitForToast(driver, '无法写入输出位置，文件可能被占用或没有权限。请选择其他路径。', 60000)
      assert.deepEqual(readdirSync(small), [name])
      assert.equal(readFileSync(earlier, 'utf8'), 'the earlier file')
    })
  }
})

describe('a reader that is killed during a conversion', () => {
  it('takes its converter with it, and the next start removes the partial file', async (t) => {
    const user = makeUser()
    t.after(user.remove)
    const large = copyToUser(user, 'large-latin-notation-930p.pdf', 'large.pdf')
    const first = await launchWithDriver(user, [large])
    t.after(() => first.quit())
    await waitFor(async () => (await textOf(first.driver, '[role="tab"][aria-selected="true"]')) === 'large.pdf', {
      what: 'the tab',
    })
    await waitFor(async () => (await first.driver.findElements(By.css('.loading-overlay'))).length === 0, {
      what: 'loading',
    })
    await answerDialogsFromTest(first.driver)
    await chooseMode(first.driver, '压缩 PDF')
    await first.driver.findElement(By.css('input[value="balanced"]')).click()
    await queueDialogAnswer(first.driver, join(user.files, 'large_small.pdf'))
    await click(first.driver, '开始压缩')
    const partial = await waitFor(() => partialsIn(user.files)[0], { timeout: 60000, what: 'the partial file' })
    for (const pid of processesOf(readerBinary, user)) process.kill(Number(pid), 'SIGKILL')
    await waitFor(() => processesOf(converterBinary, user).length === 0, { timeout: 10000, what: 'the converter to end' })
    assert.deepEqual(partialsIn(user.files), [partial])
    await first.quit()

    const second = await launchWithDriver(user)
    t.after(() => second.quit())
    await waitFor(() => partialsIn(user.files).length === 0, { what: 'the partial file to go' })
    assert.deepEqual(readdirSync(user.files).sort(), ['large.pdf'])
  })
})

describe('a full storage of the page', () => {
  it('keeps the language chosen and says once that the reading record could not be saved', async (t) => {
    const user = makeUser()
    const file = copyToUser(user, 'large-latin-notation-930p.pdf', 'large.pdf')
    const driver = await open(t, user, [file])
    // Filled to the last byte, in ever smaller pieces, so that any record
    // that grows no longer fits.
    const filled = await inPage(driver, `
      let count = 0;
      for (let size = 1 << 20; size >= 1; size >>= 1) {
        const block = 'x'.repeat(size);
        for (;;) {
          try { localStorage.setItem('vexa-test-filler-' + count, block); count += 1 }
          catch (error) { if (error.name !== 'QuotaExceededError') throw error; break }
        }
      }
      return count`)
    assert.ok(filled > 0, `filled with ${filled} blocks`)

    const field = await driver.findElement(By.css('.page-field'))
    await field.clear()
    await field.sendKeys('900\n')
    await waitForToast(driver, '本地阅读记录保存失败，文档仍可正常阅读。')

    await driver.findElement(By.css('button[aria-label="设置"]')).click()
    const select = await waitFor(async () => (await driver.findElements(By.css('select#language')))[0], {
      what: 'the settings',
    })
    await select.findElement(By.css('option[value="en"]')).click()
    await waitFor(async () => (await driver.executeScript('return document.documentElement.lang')) === 'en', {
      what: 'English',
    })
    assert.equal(statSync(file).size, statSync(join(corpusDir, 'large-latin-notation-930p.pdf')).size)
  })
})

describe('a file on a share whose reads hang', () => {
  it('leaves the window answering, and shows the document once the share answers again', async (t) => {
    const user = makeUser()
    const share = join(user.root, 'share')
    mkdirSync(share)
    const name = 'latin-paper-bitcoin.pdf'
    const server = spawn(join(buildDir, 'tests', 'stalling_fs'), [join(corpusDir, name), share], {
      stdio: ['ignore', 'pipe', 'inherit'],
    })
    const readWaits = new Promise((done) => server.stdout.on('data', (data) => String(data).includes('reading') && done()))
    const release = () => server.kill('SIGUSR1')
    let reader = null
    t.after(async () => {
      release()
      await reader?.quit()
      execFileSync('umount', ['-l', share])
      user.remove()
    })
    await waitFor(() => existsSync(join(share, name)), { what: 'the share' })

    // The driver's calls are served by the window's thread; a window held by
    // the read would not even finish starting.
    reader = await within(launchWithDriver(user, [join(share, name)]), 60000, 'the window to start')
    const { driver } = reader
    await within(readWaits, 30000, 'the reader to read the share')
    // Answered, they show that the hanging read holds nothing but itself.
    const answered = await within(hostCall(driver, 'take_open_files'), 10000, 'the window while a read hangs')
    assert.deepEqual(answered.body, [])
    assert.equal((await driver.findElements(By.css('.loading-overlay'))).length, 1)

    release()
    await waitShown(driver, name)
  })
})
