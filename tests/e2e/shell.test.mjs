// The shell in the real window: tabs from the command line and from later
// launches, one tab per file, closing and cycling tabs, the window title,
// restored tabs, missing files and history switched off.
import assert from 'node:assert/strict'
import { realpathSync, rmSync, symlinkSync } from 'node:fs'
import { join } from 'node:path'
import { after, describe, it } from 'node:test'
import { Key } from 'selenium-webdriver'
import { stopDisplay, waitFor } from './rig.mjs'
import {
  corpusCopy, coveringWindow, followRenewedPage, hostCalls, launchLater, nativeTitle, pageText, readerAbove,
  recordHostCalls, reloadWithStored, tabState, testUser, waitShown,
} from './window.mjs'

after(stopDisplay)

const registered = async (driver) => (await hostCalls(driver, 'register_pdf')).map((call) => call.args.path)

const clickTab = (driver, name) => driver.executeScript(`
  [...document.querySelectorAll('[role="tab"]')].find((tab) => tab.textContent.trim() === arguments[0]).click()`, name)

async function waitActive(driver, name) {
  await waitFor(async () => (await tabState(driver)).active === name, { what: `tab ${name} active` })
}

async function expectTitle(user, driver, title) {
  await waitFor(async () => (await driver.executeScript('return document.title')) === title, {
    what: `the page title "${title}"`,
  })
  await waitFor(async () => (await nativeTitle(user)) === title, { what: `the window title "${title}"` })
}

function pressWithCtrl(driver, ...keys) {
  const chord = driver.actions().keyDown(Key.CONTROL)
  for (const key of keys.slice(0, -1)) chord.keyDown(key)
  chord.sendKeys(keys.at(-1))
  for (const key of keys.slice(0, -1).reverse()) chord.keyUp(key)
  return chord.keyUp(Key.CONTROL).perform()
}

// A user with the given corpus files (name → corpus name), started with
// them on the command line unless `empty`.
async function startUser(t, files, { empty = false } = {}) {
  const { user, launch, restart } = testUser(t)
  // As the host reports them: with the temporary folder's links resolved.
  const paths = Object.fromEntries(Object.entries(files)
    .map(([name, corpusName]) => [name, realpathSync(corpusCopy(user, corpusName, name))]))
  const reader = await launch(empty ? [] : Object.values(paths))
  return { user, paths, reader, driver: reader.driver, restart }
}

describe('tabs of the reader window', () => {
  it('opens command-line files as tabs and later launches in the same window, one tab per file', async (t) => {
    const { user, paths, driver } = await startUser(t, {
      'a.pdf': 'latin-paper-bitcoin.pdf', 'b.pdf': 'mixed-sizes-01.pdf',
    })
    await waitShown(driver, 'b.pdf')
    assert.deepEqual(await tabState(driver), { names: ['a.pdf', 'b.pdf'], active: 'b.pdf' })

    const cover = await coveringWindow()
    t.after(cover.close)
    assert.equal(await readerAbove(user, cover.id), false)
    corpusCopy(user, 'tables-fpdf-01.pdf', 'c.pdf')
    await launchLater(user, ['c.pdf'])
    await waitShown(driver, 'c.pdf')
    assert.deepEqual((await tabState(driver)).names, ['a.pdf', 'b.pdf', 'c.pdf'])
    await waitFor(() => readerAbove(user, cover.id), { what: 'the window in front' })

    // Another spelling of an open file: the page knows it by its path alone.
    await recordHostCalls(driver)
    await launchLater(user, ['./a.pdf'])
    await waitShown(driver, 'a.pdf')
    assert.deepEqual(await registered(driver), [])
    assert.deepEqual((await tabState(driver)).names, ['a.pdf', 'b.pdf', 'c.pdf'])

    // A link: only the host's answer names the file, so the extra
    // registration is ended again and no tab is added.
    symlinkSync('a.pdf', join(user.files, 'link.pdf'))
    await launchLater(user, ['b.pdf'])
    await waitShown(driver, 'b.pdf')
    await recordHostCalls(driver)
    await launchLater(user, ['link.pdf'])
    await waitShown(driver, 'a.pdf')
    const [linkRegistration] = await hostCalls(driver, 'register_pdf')
    assert.equal(linkRegistration.answer.path, paths['a.pdf'])
    await waitFor(async () => (await hostCalls(driver, 'close_pdf')).length > 0, { what: 'the registration ended' })
    assert.deepEqual((await hostCalls(driver, 'close_pdf')).map((call) => call.args.id), [linkRegistration.answer.id])
    assert.deepEqual((await tabState(driver)).names, ['a.pdf', 'b.pdf', 'c.pdf'])

    // Letter case tells files apart here, even with the same content.
    corpusCopy(user, 'latin-paper-bitcoin.pdf', 'A.pdf')
    await launchLater(user, ['A.pdf'])
    await waitShown(driver, 'A.pdf')
    assert.deepEqual(await tabState(driver), { names: ['a.pdf', 'b.pdf', 'c.pdf', 'A.pdf'], active: 'A.pdf' })
  })

  it('closes toward the right neighbour, then the left, then the home screen; cycles with wrap-around; titles follow', async (t) => {
    const { user, driver } = await startUser(t, {
      'a.pdf': 'mixed-sizes-01.pdf', 'b.pdf': 'tables-fpdf-01.pdf', 'c.pdf': 'latin-paper-bitcoin.pdf',
    })
    await waitShown(driver, 'c.pdf')
    await expectTitle(user, driver, 'c.pdf · VexaPDF阅读器')

    const cycle = [
      [[Key.TAB], 'a.pdf'],
      [[Key.SHIFT, Key.TAB], 'c.pdf'],
      [[Key.SHIFT, Key.TAB], 'b.pdf'],
    ]
    for (const [keys, name] of cycle) {
      await pressWithCtrl(driver, ...keys)
      await waitShown(driver, name)
      await expectTitle(user, driver, `${name} · VexaPDF阅读器`)
    }

    const closing = [
      [['a.pdf', 'c.pdf'], 'c.pdf'],
      [['a.pdf'], 'a.pdf'],
    ]
    for (const [names, active] of closing) {
      await pressWithCtrl(driver, 'w')
      await waitFor(async () => (await tabState(driver)).names.length === names.length, { what: 'a tab closed' })
      assert.deepEqual(await tabState(driver), { names, active })
      await waitShown(driver, active)
      await expectTitle(user, driver, `${active} · VexaPDF阅读器`)
    }

    await pressWithCtrl(driver, 'w')
    await waitFor(async () => (await tabState(driver)).names.length === 0, { what: 'the last tab closed' })
    await followRenewedPage(driver)
    await expectTitle(user, driver, 'VexaPDF阅读器')
    assert.match(await pageText(driver), /最近阅读 3/)
    assert.equal(await driver.executeScript('return document.querySelector(".pages-viewport")'), null)
  })
})

describe('saved tabs and history in the reader window', () => {
  it('restores the saved tabs lazily, shows a missing file and refuses a different one in its place', async (t) => {
    const { user, paths, reader, driver, restart } = await startUser(t, {
      'a.pdf': 'mixed-sizes-01.pdf', 'b.pdf': 'tables-fpdf-01.pdf', 'c.pdf': 'latin-paper-bitcoin.pdf',
      'other.pdf': 'latin-paper-tracemonkey.pdf',
    }, { empty: true })
    await reloadWithStored(driver, { 'vexa-restore-tabs': 'true' })
    await launchLater(user, ['a.pdf', 'b.pdf', 'c.pdf'])
    await waitShown(driver, 'c.pdf')
    await clickTab(driver, 'b.pdf')
    await waitShown(driver, 'b.pdf')

    rmSync(paths['c.pdf'])
    const restarted = await restart(reader)
    const view = restarted.driver
    await waitShown(view, 'b.pdf')
    assert.deepEqual(await tabState(view), { names: ['a.pdf', 'b.pdf', 'c.pdf'], active: 'b.pdf' })

    // The tab shown at start was loaded then; the others load when selected.
    await recordHostCalls(view)
    const selections = [['a.pdf', [paths['a.pdf']]], ['b.pdf', []], ['c.pdf', [paths['c.pdf']]]]
    for (const [name, registrations] of selections) {
      await clickTab(view, name)
      // A tab becomes active once its load has ended, loaded or failed.
      await waitActive(view, name)
      assert.deepEqual(await registered(view), registrations)
      await recordHostCalls(view)
    }

    const card = () => view.executeScript(`
      const card = document.querySelector('.problem-card');
      return card && { heading: card.querySelector('h1').textContent.trim(),
        status: card.querySelector('[role="status"]').textContent.trim(),
        buttons: [...card.querySelectorAll('button')].map((button) => button.textContent.trim()) }`)
    const missing = {
      heading: 'c.pdf', status: '文件不存在或无法访问，请重新选择文件。', buttons: ['重新打开', '重新定位文件'],
    }
    assert.deepEqual(await card(), missing)

    // Locating runs through the page's own path; only the native dialog's
    // answer is given, a PDF that is not the one the tab had.
    await recordHostCalls(view, { '/shell/open_dialog': paths['other.pdf'] })
    await view.executeScript('[...document.querySelectorAll(".problem-card button")].at(-1).click()')
    const toast = () => view.executeScript('return document.querySelector(\'[role="alert"]\')?.textContent ?? ""')
    await waitFor(async () => (await toast()).includes('所选 PDF 与原记录不匹配。可通过“打开文件”单独打开。'), {
      what: 'the mismatch message',
    })
    const [dialog] = await view.executeScript('return window.__hostCalls.filter((call) => call.path === "/shell/open_dialog")')
    assert.equal(dialog.args.multiple, false)
    assert.deepEqual(dialog.args.filters, [{ name: 'PDF 文档', extensions: ['pdf'] }])
    const [relocation] = await hostCalls(view, 'register_pdf')
    assert.equal(relocation.args.path, paths['other.pdf'])
    await waitFor(async () => (await hostCalls(view, 'close_pdf')).length > 0, { what: 'the other file closed' })
    assert.deepEqual((await hostCalls(view, 'close_pdf')).map((call) => call.args.id), [relocation.answer.id])
    assert.deepEqual(await tabState(view), { names: ['a.pdf', 'b.pdf', 'c.pdf'], active: 'c.pdf' })
    assert.deepEqual(await card(), missing)

    // The title follows the language, in the page and on the window.
    await clickTab(view, 'b.pdf')
    await waitShown(view, 'b.pdf')
    await expectTitle(user, view, 'b.pdf · VexaPDF阅读器')
    await reloadWithStored(view, { 'vexa-language': 'en' })
    await waitShown(view, 'b.pdf')
    await expectTitle(user, view, 'b.pdf · Vexa PDF Reader')
  })

  it('removes the recent list and the saved tabs when history is turned off', async (t) => {
    const { user, paths, driver } = await startUser(t, {
      'a.pdf': 'mixed-sizes-01.pdf', 'b.pdf': 'tables-fpdf-01.pdf',
    }, { empty: true })
    await reloadWithStored(driver, { 'vexa-restore-tabs': 'true' })
    await launchLater(user, ['a.pdf'])
    await waitShown(driver, 'a.pdf')
    const stored = () => driver.executeScript(`return Object.fromEntries(['vexa-recent', 'vexa-reading-session',
      'vexa-history-enabled', 'vexa-restore-tabs'].map((key) => [key, localStorage.getItem(key)]))`)
    const kept = await stored()
    assert.equal(JSON.parse(kept['vexa-recent'])[0].name, 'a.pdf')
    assert.equal(JSON.parse(kept['vexa-reading-session']).active, paths['a.pdf'])

    await reloadWithStored(driver, { 'vexa-history-enabled': 'false' })
    await launchLater(user, ['b.pdf'])
    await waitShown(driver, 'b.pdf')
    assert.deepEqual(await stored(), {
      'vexa-recent': null, 'vexa-reading-session': null, 'vexa-history-enabled': 'false', 'vexa-restore-tabs': 'false',
    })
  })
})
