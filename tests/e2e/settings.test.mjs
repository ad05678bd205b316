// The settings dialog in the real window: opened from the app bar, a language
// change that retitles the native window, and a recorded shortcut that is
// still there after a restart.
import assert from 'node:assert/strict'
import { after, describe, it } from 'node:test'
import { Key } from 'selenium-webdriver'
import { stopDisplay, waitFor } from './rig.mjs'
import { nativeTitle, testUser } from './window.mjs'

after(stopDisplay)

const dialogOpen = (driver) => driver.executeScript('return document.querySelector("dialog.settings-dialog")?.open === true')
const shortcutText = (driver, label) => driver.executeScript(
  'return document.querySelector(`.shortcut-button[aria-label="${arguments[0]}"]`)?.textContent.trim()', label)

async function openSettings(driver, label) {
  await waitFor(() => driver.executeScript(
    'const b = document.querySelector(`.app-bar [aria-label="${arguments[0]}"]`); return b && !b.disabled', label),
  { what: 'the settings button' })
  await driver.executeScript('document.querySelector(`.app-bar [aria-label="${arguments[0]}"]`).click()', label)
  await waitFor(() => dialogOpen(driver), { what: 'the settings dialog' })
}

describe('the settings dialog in the reader window', () => {
  it('changes the language of the window at once and keeps a recorded shortcut across a restart', async (t) => {
    const { user, launch, restart } = testUser(t)
    const reader = await launch()
    const { driver } = reader
    await waitFor(async () => (await nativeTitle(user)) === 'VexaPDF阅读器', { what: 'the Chinese window title' })
    await openSettings(driver, '设置')

    await driver.executeScript(`
      const select = document.querySelector('#language');
      select.value = 'en';
      select.dispatchEvent(new Event('change'));`)
    await waitFor(async () => (await nativeTitle(user)) === 'Vexa PDF Reader', { what: 'the English window title' })

    await driver.executeScript('document.querySelector(\'.shortcut-button[aria-label="Print"]\').click()')
    assert.equal(await shortcutText(driver, 'Print'), 'Press keys…')
    await driver.actions().keyDown(Key.SHIFT).sendKeys(Key.F5).keyUp(Key.SHIFT).perform()
    await waitFor(async () => (await driver.executeScript(
      'return document.querySelector(".settings-feedback")?.textContent.trim()')) === 'Use Ctrl, Alt, a function key or a page key.',
    { what: 'Shift+F5 refused' })
    await driver.actions().sendKeys(Key.F5).perform()
    await waitFor(async () => (await shortcutText(driver, 'Print')) === 'F5', { what: 'F5 taken' })

    await driver.actions().sendKeys(Key.ESCAPE).perform()
    await waitFor(async () => !(await dialogOpen(driver)), { what: 'the dialog closed by Escape' })

    const restarted = await restart(reader)
    await openSettings(restarted.driver, 'Settings')
    assert.equal(await shortcutText(restarted.driver, 'Print'), 'F5')
    assert.equal(await nativeTitle(user), 'Vexa PDF Reader')
  })
})
