// The two browser engines that the search benchmark runs its page in: the
// Chromium that the page tests use, through Playwright, and WebKitGTK, the
// program's own engine, as Debian's MiniBrowser driven by WebKitWebDriver
// under a virtual display. Each `open` starts a fresh browser on one URL and
// gives back a session: `call(expression)` awaits a promise of the page and
// returns its value, `processes()` lists the engine's processes, `close()`.
// `startDriven` also starts the reader itself for the start-up benchmark.
import { spawn } from 'node:child_process'
import { chromium } from 'playwright'
import { Builder, Capabilities } from 'selenium-webdriver'
import { ensureDisplay, freePort, stopDisplay, waitFor } from '../../tests/e2e/rig.mjs'
import { engineProcesses } from './processes.mjs'

export const VIEWPORT = { width: 1280, height: 900 }
const LONGEST_CALL_MS = 30 * 60 * 1000
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'

const chromiumEngine = {
  name: 'Chromium',
  async open(url) {
    const browser = await chromium.launch({
      executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
      headless: true,
      // `gc` lets the page take its figure before the search from a collected heap.
      args: [
        '--disable-gpu',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--js-flags=--expose-gc',
      ],
    })
    try {
      const page = await browser.newPage({ viewport: VIEWPORT })
      page.setDefaultTimeout(LONGEST_CALL_MS)
      await page.goto(url)
      return {
        call: (expression) => page.evaluate(expression),
        processes: () => engineProcesses(process.pid, (name) => name.includes('chrom')),
        close: () => browser.close(),
      }
    } catch (error) {
      await browser.close()
      throw error
    }
  },
}

// The UI process (MiniBrowser), its web process and its network process; the
// driver itself is not part of the engine.
export const isWebKitProcess = (name) =>
  name === 'MiniBrowser' || (name.startsWith('WebKit') && name !== 'WebKitWebDriver')

// Starts `binary` (a WebKitGTK program that allows automation) through
// WebKitWebDriver under the virtual display; resolves with the session once
// the driver has it. `driverPid` is the driver's process, below which the
// program runs; `onDriver(driverPid)` is told as soon as the driver exists.
export async function startDriven({ browserName, binary, args = [], env = {}, onDriver = () => {} }) {
  const port = await freePort()
  const environment = { ...process.env, DISPLAY: await ensureDisplay(), NO_AT_BRIDGE: '1', ...env }
  const service = spawn('WebKitWebDriver', [`--port=${port}`], { env: environment, stdio: 'ignore' })
  onDriver(service.pid)
  try {
    const server = `http://127.0.0.1:${port}`
    await waitFor(
      async () => {
        try {
          return (await fetch(`${server}/status`)).ok
        } catch {
          return false
        }
      },
      { what: 'WebKitWebDriver' },
    )
    const capabilities = new Capabilities()
    capabilities.setBrowserName(browserName)
    capabilities.set('webkitgtk:browserOptions', { binary, args })
    const driver = await new Builder().usingServer(server).withCapabilities(capabilities).build()
    await driver.manage().setTimeouts({ script: LONGEST_CALL_MS, pageLoad: LONGEST_CALL_MS })
    return {
      driver,
      driverPid: service.pid,
      // Awaits a promise of the page and returns its value.
      async call(expression) {
        const answer = await driver.executeAsyncScript(
          `const done = arguments[arguments.length - 1];
           Promise.resolve(${expression}).then((value) => done({ value }), (error) => done({ error: String(error?.stack ?? error) }));`,
        )
        if ('error' in answer) throw new Error(answer.error)
        return answer.value
      },
      async close() {
        await driver.quit().catch(() => {})
        service.kill()
      },
    }
  } catch (error) {
    service.kill()
    throw error
  }
}

export const MINIBROWSER_OPTIONS = { browserName: 'MiniBrowser', binary: MINIBROWSER, args: ['--automation'] }

const webkitEngine = {
  name: 'WebKitGTK',
  async open(url) {
    const session = await startDriven(MINIBROWSER_OPTIONS)
    try {
      const { driver } = session
      await driver.manage().window().setRect(VIEWPORT)
      await driver.get(url)
      // The driver answers once the document is parsed, before its module
      // scripts have run.
      await waitFor(async () => (await driver.executeScript('return document.readyState')) === 'complete', {
        what: 'the bench page',
      })
      return {
        call: session.call,
        processes: () => engineProcesses(session.driverPid, isWebKitProcess),
        close: session.close,
      }
    } catch (error) {
      await session.close()
      throw error
    }
  },
}

export const engines = [webkitEngine, chromiumEngine]

export function closeEngines() {
  stopDisplay()
}
