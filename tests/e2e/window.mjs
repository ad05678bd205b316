// What the shell and reader tests need beside the rig: the page's tabs and
// host calls as the page sees them, the native window as the X server sees
// it, and restarts of the same user.
import { execFile, execFileSync, spawn, spawnSync } from 'node:child_process'
import { copyFileSync, readdirSync, readFileSync, readlinkSync, realpathSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { promisify } from 'node:util'
import {
  closeWindowTool, corpusDir, ensureDisplay, launchDirect, launchWithDriver, makeUser, pressPointerTool, readerBinary,
  resizeWindow, runTool, waitFor, windowImageTool,
} from './rig.mjs'

export function corpusCopy(user, corpusName, name) {
  const path = join(user.files, name)
  copyFileSync(join(corpusDir, corpusName), path)
  return path
}

export const pageText = (driver) => driver.executeScript('return document.body.innerText')

// The trimmed text of the first element that matches, or null when there is none.
export const textOf = (driver, selector) =>
  driver.executeScript('return document.querySelector(arguments[0])?.textContent.trim() ?? null', selector)

export const present = (driver, selector) =>
  driver.executeScript('return document.querySelector(arguments[0]) !== null', selector)

export async function waitText(driver, selector, text) {
  await waitFor(async () => (await textOf(driver, selector)) === text, { what: `"${text}" in ${selector}` })
}

export function tabState(driver) {
  return driver.executeScript(`
    const tabs = [...document.querySelectorAll('[role="tab"]')];
    return {
      names: tabs.map((tab) => tab.textContent.trim()),
      active: tabs.find((tab) => tab.getAttribute('aria-selected') === 'true')?.textContent.trim() ?? null,
    }`)
}

// The active tab's document is on screen once nothing is opening and its
// current page has its text layer, which is built after the page is drawn.
function shownDocument(driver) {
  return driver.executeScript(`
    if (document.querySelector('.loading-overlay')) return null;
    const field = document.querySelector('.page-field');
    const box = field && document.querySelector('.pdf-page[data-page="' + field.value + '"]');
    if (!box || !box.querySelector('.textLayer span')) return null;
    return document.querySelector('[role="tab"][aria-selected="true"]')?.textContent.trim() ?? null`)
}

export async function waitShown(driver, name) {
  await waitFor(async () => (await shownDocument(driver)) === name, { what: `${name} on screen` })
}

// Once its last tab has closed, the program starts its page afresh in a new
// engine process, and the driver's window is then the new page's: waits
// until the page before has gone and follows the new one.
export async function followRenewedPage(driver) {
  const old = await driver.getWindowHandle()
  let fresh = null
  await waitFor(
    async () => {
      const handles = await driver.getAllWindowHandles()
      fresh = handles.find((handle) => handle !== old) ?? null
      return fresh !== null && !handles.includes(old)
    },
    { what: 'the page started afresh' },
  )
  await driver.switchTo().window(fresh)
}

// Records every host call of the page (and its answer) from now on; the
// bridge reaches the host through the page's global `fetch`. `answers` maps a
// request path to a JSON value given instead of the host's, for the native
// dialogs, which no driver can operate.
export function recordHostCalls(driver, answers = {}) {
  return driver.executeScript(`
    const answers = arguments[0];
    window.__hostCalls = [];
    const original = window.__originalFetch ?? window.fetch;
    window.__originalFetch = original;
    window.fetch = async function (input, init) {
      const path = String(input);
      if (!path.startsWith('/ipc/') && !path.startsWith('/shell/')) return original.call(this, input, init);
      const call = { path, args: JSON.parse(init?.body ?? '{}') };
      window.__hostCalls.push(call);
      if (path in answers) {
        return new Response(JSON.stringify(answers[path]), { headers: { 'Content-Type': 'application/json' } });
      }
      const response = await original.call(this, input, init);
      if ((response.headers.get('Content-Type') ?? '').startsWith('application/json')) {
        call.answer = await response.clone().json();
      }
      return response;
    };`, answers)
}

export const hostCalls = (driver, command) =>
  driver.executeScript('return window.__hostCalls.filter((call) => call.path === arguments[0])', `/ipc/${command}`)

// Changes a stored setting the way the settings dialog keeps it, and reloads
// the page so that it reads it at start. The write follows the page's own
// save on page-hide, which would otherwise put the old value back.
export async function reloadWithStored(driver, values) {
  await driver.executeScript(`
    const values = arguments[0];
    window.addEventListener('pagehide', () => {
      for (const [key, value] of Object.entries(values)) localStorage.setItem(key, value);
    });
    window.__beforeReload = true;
    location.reload();`, values)
  await waitFor(async () => {
    try {
      return await driver.executeScript(
        'return !window.__beforeReload && document.readyState === "complete" && Boolean(window.__vexaHost.dispatch)')
    } catch {
      return false
    }
  }, { what: 'the reloaded page' })
}

// A later launch of the program, as from a file manager; resolves once it has
// handed over and ended.
export async function launchLater(user, args, cwd = user.files) {
  const later = await launchDirect(user, args, { cwd })
  const code = await later.exited
  if (code !== 0) throw new Error(`later launch ended with ${code}`)
}

async function xwininfo(args) {
  const env = { ...process.env, DISPLAY: await ensureDisplay() }
  return execFileSync('xwininfo', args, { env, encoding: 'utf8' })
}

// Top-level windows, topmost first: id, title and class.
async function topLevelWindows() {
  const listing = await xwininfo(['-root', '-children'])
  return [...listing.matchAll(/^\s+(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \((?:"([^"]*)")?/gm)]
    .map(([, id, title = '', className = '']) => ({ id, title, className }))
}

// The processes of this user's reader (or of another build of it): the
// display may be shared with other tests' programs, which have windows of the
// same class.
function readerProcesses(user, binary) {
  binary = realpathSync(binary)
  const marker = `XDG_RUNTIME_DIR=${user.env.XDG_RUNTIME_DIR}`
  return readdirSync('/proc').filter((pid) => {
    try {
      return /^\d+$/.test(pid) && readlinkSync(`/proc/${pid}/exe`) === binary
        && readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').includes(marker)
    } catch {
      return false
    }
  })
}

// The user's reader window as shown (GTK also keeps a hidden group leader),
// with the id of its process.
export async function readerWindow(user, binary = readerBinary) {
  const pids = readerProcesses(user, binary)
  const env = { ...process.env, DISPLAY: await ensureDisplay() }
  for (const window of await topLevelWindows()) {
    if (window.className !== 'vexa-pdf-reader') continue
    // Other tests share the display: a window listed a moment ago may be gone
    // by the time it is asked about, and then it is not the one looked for.
    let pid
    try {
      if (!(await xwininfo(['-id', window.id])).includes('Map State: IsViewable')) continue
      pid = execFileSync('xprop', ['-id', window.id, '_NET_WM_PID'], { env, encoding: 'utf8' }).match(/= (\d+)/)?.[1]
    } catch {
      continue
    }
    if (pids.includes(pid)) return { ...window, pid }
  }
  return null
}

// The pixels of `window` (as readerWindow gives it) as the X server has them,
// a netpbm image, taken without holding up the test's other work.
export async function windowImage(user, window) {
  const env = { ...process.env, ...user.env, DISPLAY: await ensureDisplay() }
  const { stdout } = await promisify(execFile)(windowImageTool, ['--pid', window.pid, window.title], {
    env,
    encoding: 'buffer',
    maxBuffer: 64 << 20,
  })
  return stdout
}

export async function nativeTitle(user, binary = readerBinary) {
  return (await readerWindow(user, binary))?.title ?? null
}

// Whether the user's reader window stands above the window of `otherId`.
export async function readerAbove(user, otherId) {
  const reader = await readerWindow(user)
  const windows = await topLevelWindows()
  const position = (id) => windows.findIndex((window) => window.id === id)
  return position(reader.id) < position(otherId)
}

let covers = 0

// A plain X window covering the screen, standing in for another program's.
export async function coveringWindow() {
  const env = { ...process.env, DISPLAY: await ensureDisplay() }
  const name = `vexa-e2e-cover-${process.pid}-${(covers += 1)}`
  const child = spawn('xev', ['-geometry', '1600x1000+0+0', '-name', name], { env, stdio: 'ignore' })
  const id = await waitFor(async () => (await topLevelWindows()).find((window) => window.title === name)?.id, {
    what: 'the covering window',
  })
  return { id, close: () => child.kill() }
}

// Ends the program the way a user does, by closing its window (the page
// saves on the close request), and waits until the process has let go of
// its single-instance lock. Only this user's window is asked: tests that
// share the display may show the same file under the same title.
export async function closeReader(user, reader) {
  const window = await readerWindow(user)
  if (window !== null) await runTool(closeWindowTool, ['--pid', window.pid, window.title], user)
  const lock = join(user.env.XDG_RUNTIME_DIR, 'com.vexa.pdfreader-sim.lock')
  await waitFor(() => spawnSync('flock', ['-n', lock, 'true']).status === 0, { what: 'the program to end' })
  await reader.quit()
}

// A fresh user for one test. Every program it launches ends before its
// folders are removed; a restart closes the window first, as a user does.
export function testUser(t) {
  const user = makeUser()
  const sessions = []
  async function launch(args = []) {
    const session = await launchWithDriver(user, args)
    sessions.push(session)
    return session
  }
  async function restart(session, args = []) {
    await closeReader(user, session)
    return launch(args)
  }
  t.after(async () => {
    for (const session of sessions) await session.quit()
    user.remove()
  })
  return { user, launch, restart }
}

// A fresh user whose reader was started with one file, named `name` in the
// user's folder: a corpus file named by `file`, or the bytes in it. `size`
// ([width, height]) makes the window wide enough for a toolbar in full.
export async function startWith(t, name, file, { size } = {}) {
  const { user, launch, restart } = testUser(t)
  const path = join(user.files, name)
  if (typeof file === 'string') corpusCopy(user, file, name)
  else writeFileSync(path, file)
  const reader = await launch([path])
  if (size) await resizeWindow(reader.driver, ...size)
  await waitShown(reader.driver, name)
  return { user, launch, restart, path, reader, driver: reader.driver }
}

// The user's reader's other shown top-level windows: the engine's own
// context menu is one (GTK shows a menu as a window of its own).
export async function readerPopups(user) {
  const reader = await readerWindow(user)
  const env = { ...process.env, DISPLAY: await ensureDisplay() }
  const popups = []
  for (const window of await topLevelWindows()) {
    if (window.className !== 'vexa-pdf-reader' || window.id === reader.id) continue
    try {
      if (!(await xwininfo(['-id', window.id])).includes('Map State: IsViewable')) continue
      const pid = execFileSync('xprop', ['-id', window.id, '_NET_WM_PID'], { env, encoding: 'utf8' }).match(/= (\d+)/)?.[1]
      if (pid === reader.pid) popups.push(window)
    } catch {
      // gone in the meantime
    }
  }
  return popups
}

// A real mouse press and release (X test extension) at a point of the page's
// viewport, in CSS pixels: the view fills the window, and the tests' windows
// have no frame. `button`: 1 left, 3 right.
export async function pressPointer(user, x, y, button) {
  const window = await readerWindow(user)
  const code = await runTool(pressPointerTool, ['--pid', window.pid, window.title, String(Math.round(x)),
    String(Math.round(y)), String(button)], user)
  if (code !== 0) throw new Error(`press_pointer ended with ${code}`)
}

// Where the X server has the user's reader window: { x, y, width, height }.
export async function readerGeometry(user) {
  const window = await readerWindow(user)
  const info = await xwininfo(['-id', window.id])
  const field = (name) => Number(info.match(new RegExp(`${name}:\\s+(-?\\d+)`))[1])
  return { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'), width: field('Width'),
    height: field('Height') }
}
