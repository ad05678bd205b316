// What first use and closing cost in the real window: the settings dialog is
// laid out once unseen after the start and leaves nothing behind, and closed
// tabs let go of their documents, in the page and in the host, after which
// the page starts afresh in a new engine process, in an engine that gives
// large blocks back to the system and keeps no painting threads.
import assert from 'node:assert/strict'
import { readdirSync, readFileSync } from 'node:fs'
import { after, describe, it } from 'node:test'
import { hostCall, processesOf, readerBinary, stopDisplay, waitFor } from './rig.mjs'
import {
  corpusCopy, followRenewedPage, hostCalls, launchLater, pageText, readerWindow, recordHostCalls, tabState, testUser,
  waitShown, windowImage,
} from './window.mjs'

after(stopDisplay)

const SETTINGS_BUTTON = '.app-bar .app-buttons .icon-button:last-child'

// The web processes that the user's reader started.
function webProcesses(user) {
  const host = processesOf(readerBinary, user)[0]
  return readdirSync('/proc').filter((pid) => {
    try {
      return (
        /^\d+$/.test(pid) &&
        readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'WebKitWebProces' &&
        /^PPid:\s+(\d+)$/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1] === host
      )
    } catch {
      return false
    }
  })
}

// How many bytes of two window images differ (all of them when their sizes do).
function differingBytes(one, other) {
  if (one.length !== other.length) return one.length
  let count = 0
  for (let at = 0; at < one.length; at += 1) if (one[at] !== other[at]) count += 1
  return count
}

// The value of `name` in the environment of the user's web process, or
// undefined when unset.
function webEnvironment(user, name) {
  const [web] = webProcesses(user)
  const entry = readFileSync(`/proc/${web}/environ`, 'latin1')
    .split('\0')
    .find((line) => line.startsWith(`${name}=`))
  return entry?.slice(name.length + 1)
}

describe('the settings dialog on first use', () => {
  it('is laid out unseen after the start, leaving the page as it was, and then opens at a click', async (t) => {
    const { user, launch } = testUser(t)
    const path = corpusCopy(user, 'large-cjk-ja-pldoc-270p.pdf', 'pldoc.pdf')
    const { driver } = await launch([path])
    await waitShown(driver, 'pldoc.pdf')
    await waitFor(() => driver.executeScript('return performance.getEntriesByName("vexa:settings-warmed").length > 0'), {
      what: 'the settings dialog laid out unseen after the start',
    })
    await waitFor(() => driver.executeScript('return document.querySelector("dialog") === null'), {
      what: 'the laid-out dialog gone',
    })
    assert.deepEqual(
      await driver.executeScript('return [document.querySelectorAll("[inert]").length, document.activeElement.closest("dialog")]'),
      [0, null],
    )

    await driver.actions().move({ origin: await driver.findElement({ css: SETTINGS_BUTTON }) }).click().perform()
    await waitFor(() => driver.executeScript('return document.querySelector("dialog.settings-dialog")?.matches(":modal")'), {
      what: 'the settings dialog',
    })
    assert.equal(await driver.executeScript('return document.querySelectorAll("dialog").length'), 1)
  })
})

describe('closing tabs', () => {
  it('closes every document with the host, then starts the page afresh in a new engine process, unseen', async (t) => {
    const { user, launch } = testUser(t)
    const { driver } = await launch([])
    await recordHostCalls(driver)
    const names = ['notation.pdf', 'trace.pdf']
    const paths = [
      corpusCopy(user, 'large-latin-notation-930p.pdf', names[0]),
      corpusCopy(user, 'latin-paper-tracemonkey.pdf', names[1]),
    ]
    await launchLater(user, paths)
    await waitFor(async () => (await tabState(driver)).names.length === 2, { what: 'two tabs' })
    await waitShown(driver, (await tabState(driver)).active)
    const ids = (await hostCalls(driver, 'register_pdf')).map((call) => call.answer.id)
    assert.equal(ids.length, 2)
    const [reading] = webProcesses(user)
    assert.match(webEnvironment(user, 'GLIBC_TUNABLES') ?? '', /(^|[=:])glibc\.malloc\.mmap_threshold=131072(:|$)/)

    while ((await tabState(driver)).names.length > 0) {
      const count = (await tabState(driver)).names.length
      await driver.findElement({ css: '.tab-close' }).click()
      await waitFor(async () => (await tabState(driver)).names.length < count, { what: 'a tab closed' })
    }
    await waitFor(async () => /最近阅读 2/.test(await pageText(driver)), { what: 'the home screen' })
    // The window as the user sees it, from the home screen of the page that
    // holds the documents' leftovers until the new page has taken over.
    const shots = []
    let followed = false
    const following = followRenewedPage(driver).finally(() => (followed = true))
    const image = async () => windowImage(user, await readerWindow(user))
    while (!followed) shots.push(await image())
    await following
    await waitFor(() => webProcesses(user).length === 1 && webProcesses(user)[0] !== reading, {
      what: 'the web process that read the documents gone, and a new one',
    })
    await waitFor(async () => /最近阅读 2/.test(await pageText(driver)), { what: 'the home screen again' })
    const shown = await image()
    // The same home screen throughout, but for a few pixels of the mode
    // switch's edge, which the page before leaves drawn a shade apart; a page
    // half drawn or blank would differ by most of the window.
    assert.ok(shots.length > 1)
    assert.deepEqual(shots.map((shot) => differingBytes(shot, shown) < 100), shots.map(() => true))
    for (const id of ids) {
      const read = await hostCall(driver, 'read_pdf_chunk', { id, offset: 0, length: 16 })
      assert.equal(read.ok, false, `document ${id} still readable after its tab closed`)
    }
  })

  it('has the engine paint on its web process\'s own thread, unless the user chose its painting threads', async (t) => {
    for (const [chosen, expected] of [[undefined, '0'], ['2', '2'], ['0', '0']]) {
      const { user, launch } = testUser(t)
      if (chosen !== undefined) user.env.WEBKIT_SKIA_GPU_PAINTING_THREADS = chosen
      await launch()
      await waitFor(() => webProcesses(user).length > 0, { what: 'the web process' })
      assert.equal(webEnvironment(user, 'WEBKIT_SKIA_GPU_PAINTING_THREADS'), expected, `chosen: ${chosen}`)
    }
  })
})
