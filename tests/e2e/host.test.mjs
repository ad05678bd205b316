// The desktop program in a real window: page serving and its policy, the
// command bridge, later launches and closing.
import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { copyFileSync, existsSync, readFileSync, writeFileSync } from 'node:fs'
import { createServer } from 'node:http'
import { join } from 'node:path'
import { after, describe, it } from 'node:test'
import {
  closeWindowTool, corpusDir, dropFilesTool, hostCall, inPage, launchDirect, launchWithDriver, makeUser, processesOf, readerBinary, recordHostEvents, runTool, sleep,
  stopDisplay, waitFor, within,
} from './rig.mjs'

after(stopDisplay)

const bodyText = (driver) => driver.executeScript('return document.body.innerText')

describe('the reader window', () => {
  it('serves the page from the program, enforces its policy and answers the command line', async (t) => {
    const user = makeUser()
    t.after(user.remove)
    const first = join(user.files, 'first.pdf')
    copyFileSync(join(corpusDir, 'mixed-sizes-01.pdf'), first)
    // The program has no options: "--display" is no PDF name and is passed
    // over, where GTK would have taken the file for a display and not started.
    const reader = await launchWithDriver(user, ['--display', ...['first.pdf', 'notes.txt'].map((name) => join(user.files, name))])
    t.after(() => reader.quit())
    const { driver } = reader

    assert.equal(await driver.executeScript('return location.origin'), 'vexa://localhost')
    assert.match(await driver.getTitle(), /VexaPDF阅读器$/)
    assert.equal(await driver.executeScript('return document.documentElement.lang'), 'zh-CN')
    assert.equal(await driver.executeScript('return Boolean(window.__vexaHost)'), true)
    await waitFor(async () => (await bodyText(driver)).includes('first.pdf'), { what: 'the command-line file' })

    // A network origin that answers is still out of the page's reach.
    const server = createServer((_, response) => response.end('reachable'))
    await new Promise((done) => server.listen(0, '127.0.0.1', done))
    t.after(() => server.close())
    const outcome = await inPage(driver, `
      try { await fetch('http://127.0.0.1:${server.address().port}/'); return 'fetched' }
      catch (error) { return 'refused' }`)
    assert.equal(outcome, 'refused')

    const policy = await inPage(driver, `
      const response = await fetch('/index.html');
      return response.headers.get('Content-Security-Policy')`)
    assert.match(policy, /^default-src 'self'; script-src 'self' 'wasm-unsafe-eval';/)
    assert.match(policy, /connect-src 'self'; object-src 'none'; base-uri 'self'$/)

    const cmap = await inPage(driver, `
      const response = await fetch('/pdfjs/cmaps/UniGB-UCS2-H.bcmap');
      return [response.status, response.headers.get('Content-Type'), (await response.arrayBuffer()).byteLength]`)
    assert.equal(cmap[0], 200)
    assert.equal(cmap[1], 'application/octet-stream')
    assert.equal(cmap[2], readFileSync(join(import.meta.dirname, '../../node_modules/pdfjs-dist/cmaps/UniGB-UCS2-H.bcmap')).length)

    const types = await inPage(driver, `
      const paths = ['/start-worker.js', '/assets/app.js', '/assets/app.css', '/assets/pdf.js', '/assets/pdf.worker.js', '/assets/icon.svg',
        '/pdfjs/wasm/openjpeg.wasm', '/pdfjs/standard_fonts/FoxitFixed.pfb', '/nowhere.js'];
      return Promise.all(paths.map(async (path) => {
        const response = await fetch(path);
        return [path, response.status, response.headers.get('Content-Type')];
      }))`)
    assert.deepEqual(types, [
      ['/start-worker.js', 200, 'text/javascript; charset=utf-8'],
      ['/assets/app.js', 200, 'text/javascript; charset=utf-8'],
      ['/assets/app.css', 200, 'text/css; charset=utf-8'],
      ['/assets/pdf.js', 200, 'text/javascript; charset=utf-8'],
      ['/assets/pdf.worker.js', 200, 'text/javascript; charset=utf-8'],
      ['/assets/icon.svg', 200, 'image/svg+xml'],
      ['/pdfjs/wasm/openjpeg.wasm', 200, 'application/wasm'],
      ['/pdfjs/standard_fonts/FoxitFixed.pfb', 200, 'application/octet-stream'],
      ['/nowhere.js', 404, 'text/plain; charset=utf-8'],
    ])
    // The page's policy lets the head's script start pdf.js's worker before the page's own modules.
    assert.equal(await inPage(driver, 'return window.__vexaWorkerThread instanceof Worker'), true)
  })

  it('reads registered files as raw bytes and refuses bad arguments', async (t) => {
    const user = makeUser()
    t.after(user.remove)
    const file = join(user.files, 'Report.PDF')
    copyFileSync(join(corpusDir, 'latin-paper-bitcoin.pdf'), file)
    const reader = await launchWithDriver(user)
    t.after(() => reader.quit())
    const { driver } = reader

    const handle = await hostCall(driver, 'register_pdf', { path: file })
    assert.equal(handle.ok, true)
    assert.deepEqual(handle.keys, ['id', 'name', 'size', 'path'])
    assert.equal(handle.body.name, 'Report.PDF')
    const expected = readFileSync(file)
    assert.equal(handle.body.size, expected.length)

    const chunk = await hostCall(driver, 'read_pdf_chunk', { id: handle.body.id, offset: 1000, length: 70000 })
    assert.equal(chunk.type, 'application/octet-stream')
    assert.deepEqual(Buffer.from(chunk.body), expected.subarray(1000, 71000))

    const refused = await hostCall(driver, 'read_pdf_chunk', { id: handle.body.id, offset: 1.5, length: 10 })
    assert.equal(refused.ok, false)
    assert.match(refused.body, /read_pdf_chunk.*offset/)

    assert.equal((await hostCall(driver, 'close_pdf', { id: handle.body.id })).body, null)
    const closed = await hostCall(driver, 'read_pdf_chunk', { id: handle.body.id, offset: 0, length: 10 })
    assert.deepEqual([closed.ok, closed.body], [false, '文档已关闭。'])
    const text = await hostCall(driver, 'register_pdf', { path: join(user.files, '..', 'files') })
    assert.equal(text.body, '请选择 PDF 文件。')
  })

  it('shows the GTK file dialog when the desktop portal it is told to use is missing', async (t) => {
    const user = makeUser()
    t.after(user.remove)
    user.env.GTK_USE_PORTAL = '1'
    const reader = await launchWithDriver(user)
    t.after(() => reader.quit())
    const { driver } = reader
    const [pid] = await waitFor(() => {
      const found = processesOf(readerBinary, user)
      return found.length === 1 && found
    }, { what: 'the reader process' })
    // The dialog bears the application's name; the main window is renamed so that only the dialog does.
    await inPage(driver, `await fetch('/shell/set_title', { method: 'POST', body: JSON.stringify({ title: 'main' }) })`)
    await driver.executeScript(`
      window.__dialogAnswer = 'unanswered';
      fetch('/shell/open_dialog', { method: 'POST', body: JSON.stringify({ multiple: false, directory: false, filters: [] }) })
        .then((response) => response.json()).then((answer) => { window.__dialogAnswer = answer })`)
    await waitFor(async () => (await runTool(closeWindowTool, ['--find', '--pid', pid, 'VexaPDF阅读器'], user)) === 0, {
      what: 'the file dialog',
    })
    assert.equal(await driver.executeScript('return window.__dialogAnswer'), 'unanswered')
    assert.equal(await runTool(closeWindowTool, ['--pid', pid, 'VexaPDF阅读器'], user), 0)
    await waitFor(() => driver.executeScript('return window.__dialogAnswer === null'), { what: 'the closed dialog\'s answer' })
  })

  it('takes over a later launch and hands its files to the page', async (t) => {
    const user = makeUser()
    t.after(user.remove)
    copyFileSync(join(corpusDir, 'mixed-sizes-01.pdf'), join(user.files, 'later.pdf'))
    const reader = await launchWithDriver(user)
    t.after(() => reader.quit())
    const { driver } = reader
    const hostEvents = await recordHostEvents(driver)

    const later = await launchDirect(user, ['later.pdf', 'ignored.txt'], { cwd: user.files })
    t.after(() => later.child.kill('SIGKILL'))
    assert.equal(await within(later.exited, 20000, 'the later launch to end'), 0)
    await waitFor(async () => (await bodyText(driver)).includes('later.pdf'), { what: 'the handed-over file' })
    const events = await hostEvents()
    assert.deepEqual(events.filter(([name]) => name === 'open-files-ready'), [['open-files-ready', null]])
  })
})

describe('files dropped on the window', () => {
  it('reach the page with their paths, and the PDFs among them open', async (t) => {
    const user = makeUser()
    t.after(user.remove)
    const pdf = join(user.files, 'dropped.pdf')
    const text = join(user.files, 'notes.txt')
    copyFileSync(join(corpusDir, 'mixed-sizes-01.pdf'), pdf)
    writeFileSync(text, 'not a pdf')
    const reader = await launchWithDriver(user)
    t.after(() => reader.quit())
    const { driver } = reader
    const hostEvents = await recordHostEvents(driver)
    const [pid] = await waitFor(() => {
      const found = processesOf(readerBinary, user)
      return found.length === 1 && found
    }, { what: 'the reader process' })

    assert.equal(await runTool(dropFilesTool, ['--pid', pid, 'VexaPDF阅读器', '400', '300', pdf, text], user), 0)
    await waitFor(async () => (await bodyText(driver)).includes('dropped.pdf'), { what: 'the dropped file to open' })
    const drops = (await hostEvents()).filter(([name]) => name === 'shell:drag-drop').map(([, payload]) => payload)
    assert.deepEqual(drops.map(({ type }) => type).filter((type, i, all) => type !== all[i - 1]),
      ['enter', 'over', 'drop'])
    assert.deepEqual(drops[0].paths, [pdf, text])
    assert.deepEqual(drops.at(-1).paths, [pdf, text])
    assert.equal(typeof drops.at(-1).position.x, 'number')
  })
})

describe('launches and exits', () => {
  it('ends with 0 when its window is closed', async (t) => {
    const user = makeUser()
    t.after(user.remove)
    const reader = await launchDirect(user)
    t.after(() => reader.child.kill('SIGKILL'))
    const pid = String(reader.child.pid)
    await waitFor(async () => (await runTool(closeWindowTool, ['--find', '--pid', pid, 'VexaPDF阅读器'], user)) === 0, {
      what: 'the window',
    })
    // Let the page start listening, so that the close goes through its save step.
    await new Promise((done) => setTimeout(done, 1500))
    assert.equal(await runTool(closeWindowTool, ['--pid', pid, 'VexaPDF阅读器'], user), 0)
    assert.equal(await within(reader.exited, 20000, 'the program to end'), 0)
  })

  it('gives up after about a second when the first instance does not answer, and exits 0', async (t) => {
    const user = makeUser()
    t.after(user.remove)
    // The lock held with no receiver behind it, as by a first instance that is still starting.
    const lock = join(user.env.XDG_RUNTIME_DIR, 'com.vexa.pdfreader-sim.lock')
    const holder = spawn('flock', [lock, 'sleep', '30'], { stdio: 'ignore' })
    t.after(() => holder.kill())
    await waitFor(() => existsSync(lock), { what: 'the lock' })
    await sleep(200)
    const started = Date.now()
    const later = await launchDirect(user, ['x.pdf'])
    t.after(() => later.child.kill('SIGKILL'))
    assert.equal(await within(later.exited, 20000, 'the later launch to end'), 0)
    const waited = Date.now() - started
    assert.ok(waited >= 900, `gave up after ${waited} ms`)
    assert.ok(waited < 10000, `gave up after ${waited} ms`)
  })

  it('says it cannot start, and fails, when there is no display', async (t) => {
    const user = makeUser()
    t.after(user.remove)
    const env = { ...process.env, ...user.env }
    delete env.DISPLAY
    delete env.WAYLAND_DISPLAY
    const child = spawn(readerBinary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] })
    let stderr = ''
    child.stderr.on('data', (data) => { stderr += data })
    const code = await new Promise((done) => child.once('exit', done))
    assert.notEqual(code, 0)
    assert.match(stderr, /无法启动VexaPDF阅读器/)
  })
})
