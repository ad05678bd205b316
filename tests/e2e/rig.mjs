// Drives the real desktop program under Xvfb: through WebKitWebDriver for
// what the page does, and as a plain child process for launches and exits.
import { spawn } from 'node:child_process'
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, writeFileSync } from 'node:fs'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { Builder, Capabilities } from 'selenium-webdriver'

export const repoRoot = resolve(import.meta.dirname, '../..')
export const buildDir = resolve(process.env.VEXA_BUILD_DIR ?? join(repoRoot, 'build'))
export const readerBinary = join(buildDir, 'vexa-pdf-reader')
export const closeWindowTool = join(buildDir, 'tests', 'close_window')
export const dropFilesTool = join(buildDir, 'tests', 'drop_files')
export const pressPointerTool = join(buildDir, 'tests', 'press_pointer')
export const windowImageTool = join(buildDir, 'tests', 'window_image')
export const corpusDir = resolve(process.env.VEXA_CORPUS_DIR ?? join(repoRoot, '../shared/corpus'))

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms))

export async function waitFor(check, { timeout = 20000, interval = 100, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout
  for (;;) {
    const value = await check()
    if (value) return value
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`)
    await sleep(interval)
  }
}

// A wait that fails the test instead of hanging it.
export function within(promise, ms, what) {
  let timer
  const limit = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new Error(`timed out waiting for ${what}`)), ms)
  })
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer))
}

export function freePort() {
  return new Promise((done, fail) => {
    const server = createServer()
    server.on('error', fail)
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address()
      server.close(() => done(port))
    })
  })
}

let display
// One virtual display for the whole test file; the environment's own is used
// when there is one.
export async function ensureDisplay() {
  if (process.env.DISPLAY) return process.env.DISPLAY
  if (display) return display.name
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  })
  const number = await new Promise((done, fail) => {
    xvfb.stdout.once('data', (data) => done(String(data).trim()))
    xvfb.once('exit', () => fail(new Error('Xvfb did not start')))
  })
  display = { name: `:${number}`, process: xvfb }
  return display.name
}

export function stopDisplay() {
  display?.process.kill()
  display = undefined
}

// A fresh user: own data folder (local storage), runtime folder (the
// single-instance lock) and temporary folder.
export function makeUser() {
  const root = mkdtempSync(join(tmpdir(), 'vexa-e2e-'))
  const runtime = join(root, 'runtime')
  mkdirSync(runtime)
  chmodSync(runtime, 0o700)
  mkdirSync(join(root, 'data'))
  mkdirSync(join(root, 'tmp'))
  mkdirSync(join(root, 'files'))
  return {
    root,
    files: join(root, 'files'),
    env: {
      XDG_DATA_HOME: join(root, 'data'),
      XDG_RUNTIME_DIR: runtime,
      TMPDIR: join(root, 'tmp'),
      GTK_USE_PORTAL: '0',
      NO_AT_BRIDGE: '1',
    },
    // WebKit's helper processes may still be writing the data folder for a
    // moment after the program has gone.
    remove: () => {
      try {
        rmSync(root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 })
      } catch {
        // a leftover temporary folder is no test failure
      }
    },
  }
}

async function environmentFor(user) {
  return { ...process.env, ...user.env, DISPLAY: await ensureDisplay() }
}

// Starts the reader (or another build of it, `binary`) through
// WebKitWebDriver; resolves with the session once the page has loaded.
export async function launchWithDriver(user, args = [], { binary = readerBinary } = {}) {
  const env = await environmentFor(user)
  const port = await freePort()
  const service = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: 'ignore' })
  const url = `http://127.0.0.1:${port}`
  await waitFor(async () => {
    try {
      return (await fetch(`${url}/status`)).ok
    } catch {
      return false
    }
  }, { what: 'WebKitWebDriver' })
  const capabilities = new Capabilities()
  capabilities.setBrowserName('vexa-pdf-reader')
  capabilities.set('webkitgtk:browserOptions', { binary, args })
  const driver = await new Builder().usingServer(url).withCapabilities(capabilities).build()
  await waitFor(async () => (await driver.executeScript('return document.readyState')) === 'complete', {
    what: 'the page',
  })
  return {
    driver,
    env,
    async quit() {
      try {
        await driver.quit()
      } catch {
        // the program may already have gone
      }
      service.kill()
    },
  }
}

// Starts the reader (or another build of it, `binary`) as a plain child
// process; `exited` resolves with its code.
export async function launchDirect(user, args = [], { binary = readerBinary, ...options } = {}) {
  const child = spawn(binary, args, { env: await environmentFor(user), stdio: 'ignore', ...options })
  const exited = new Promise((done) => child.once('exit', (code, signal) => done(signal ? signal : code)))
  return { child, exited }
}

export async function runTool(binary, args, user) {
  const child = spawn(binary, args, { env: await environmentFor(user), stdio: 'ignore' })
  return new Promise((done) => child.once('exit', (code) => done(code)))
}

// Runs `body` in the page as an async function and returns its result.
export function inPage(driver, body, ...args) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
       .then((value) => done({ value }), (error) => done({ error: String(error && error.message || error) }));`,
    ...args,
  ).then((result) => {
    if (result && 'error' in result) throw new Error(result.error)
    return result?.value
  })
}

// Waits until the page listens to the host, then records every event the host
// sends it; resolves with a function that reads the events as [name, payload].
export async function recordHostEvents(driver) {
  await waitFor(() => driver.executeScript('return typeof window.__vexaHost.dispatch === "function"'), {
    what: 'the page to listen',
  })
  await driver.executeScript(`
    window.__hostEvents = [];
    const dispatch = window.__vexaHost.dispatch;
    window.__vexaHost.dispatch = (name, payload) => { window.__hostEvents.push([name, payload]); dispatch(name, payload) };`)
  return () => driver.executeScript('return window.__hostEvents')
}

// Resizes the window so that the page's own viewport (what its media
// conditions see) is `width` by `height` CSS pixels, and resolves once the
// page has seen that size.
export async function resizeWindow(driver, width, height) {
  const rect = await driver.manage().window().getRect()
  const [innerWidth, innerHeight] = await driver.executeScript('return [innerWidth, innerHeight]')
  await driver.manage().window().setRect({
    width: width + rect.width - innerWidth,
    height: height + rect.height - innerHeight,
  })
  await waitFor(async () => {
    const [seenWidth, seenHeight] = await driver.executeScript('return [innerWidth, innerHeight]')
    return seenWidth === width && seenHeight === height
  }, { what: `a window of ${width} × ${height}` })
}

// A host command called the way the page's bridge calls it.
export function hostCall(driver, command, args = {}) {
  return inPage(
    driver,
    `const [command, commandArgs] = args;
     const response = await fetch('/ipc/' + command, { method: 'POST', body: JSON.stringify(commandArgs) });
     const type = response.headers.get('Content-Type') || '';
     const body = type.startsWith('application/octet-stream')
       ? Array.from(new Uint8Array(await response.arrayBuffer()))
       : type.startsWith('application/json') ? await response.json() : await response.text();
     // Key order does not survive the trip back through the driver.
     const keys = body && typeof body === 'object' && !Array.isArray(body) ? Object.keys(body) : [];
     return { ok: response.ok, type, body, keys };`,
    command,
    args,
  )
}

// Native dialogs cannot be driven through WebDriver. From here on, the page's
// open and save dialog requests are answered with the paths queued by
// `queueDialogAnswer` (null when none is queued) and their options are
// recorded; everything else the page asks of the host stays real.
export function answerDialogsFromTest(driver) {
  return driver.executeScript(`
    window.__dialogAnswers = [];
    window.__dialogCalls = [];
    const realFetch = window.fetch.bind(window);
    window.fetch = async (input, init) => {
      const url = new URL(typeof input === 'string' ? input : input.url, location.href);
      const dialog = /^\\/shell\\/(open_dialog|save_dialog)$/.exec(url.pathname);
      if (!dialog) return realFetch(input, init);
      window.__dialogCalls.push({ name: dialog[1], options: JSON.parse(init.body) });
      const answer = window.__dialogAnswers.length > 0 ? window.__dialogAnswers.shift() : null;
      return new Response(JSON.stringify(answer), { headers: { 'Content-Type': 'application/json' } });
    };`)
}

export function queueDialogAnswer(driver, path) {
  return driver.executeScript('window.__dialogAnswers.push(arguments[0])', path)
}

export function dialogCalls(driver) {
  return driver.executeScript('return window.__dialogCalls')
}

// Ids of the running processes of `binary` started for `user` (they inherit
// its runtime folder).
export function processesOf(binary, user) {
  const marker = `XDG_RUNTIME_DIR=${user.env.XDG_RUNTIME_DIR}`
  return readdirSync('/proc').filter((entry) => /^[0-9]+$/.test(entry)).filter((pid) => {
    try {
      return readlinkSync(`/proc/${pid}/exe`) === binary
        && readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').includes(marker)
    } catch {
      return false
    }
  })
}

// The types of folders and of the files a conversion writes.
const OUTPUT_TYPES = ['inode/directory', 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  'application/zip', 'application/octet-stream']

// Makes a recording program the desktop's default handler of `types` (by
// default folders and the files a conversion writes), for `user`; returns
// the file where it writes each URI it is given. Call before launching.
export function recordingOpener(user, types = OUTPUT_TYPES) {
  const config = join(user.root, 'config')
  const applications = join(user.env.XDG_DATA_HOME, 'applications')
  mkdirSync(config, { recursive: true })
  mkdirSync(applications, { recursive: true })
  const log = join(user.root, 'opened.txt')
  const script = join(user.root, 'opener.sh')
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`)
  chmodSync(script, 0o755)
  writeFileSync(join(applications, 'vexa-test-opener.desktop'), [
    '[Desktop Entry]', 'Type=Application', 'Name=Recording opener', `Exec=${script} %u`, 'NoDisplay=true',
    `MimeType=${types.join(';')};`, '',
  ].join('\n'))
  writeFileSync(join(config, 'mimeapps.list'),
    ['[Default Applications]', ...types.map((type) => `${type}=vexa-test-opener.desktop`), ''].join('\n'))
  user.env.XDG_CONFIG_HOME = config
  return log
}
