// Driving the conversion panel of a real window as a user does: its buttons,
// its mode selector and what it shows, with the native dialogs answered by
// the test (WebDriver cannot reach them).
import { copyFileSync } from 'node:fs'
import { basename, join } from 'node:path'
import { By } from 'selenium-webdriver'
import { answerDialogsFromTest, buildDir, corpusDir, launchWithDriver, waitFor } from './rig.mjs'
import { textOf } from './window.mjs'

export { textOf }

export const converterBinary = join(buildDir, 'converter', 'vexa-converter')
export const bodyText = (driver) => driver.executeScript('return document.body.innerText')
export const toast = (driver) => textOf(driver, '[role="alert"] .toast-text')
export const progressMessage = (driver) => textOf(driver, '.progress-message')
const xpathText = (label) => (label.includes("'") ? `"${label}"` : `'${label}'`)

export async function click(driver, label) {
  const button = await waitFor(
    async () => {
      const found = await driver.findElements(By.xpath(`//button[normalize-space()=${xpathText(label)}]`))
      return found.length > 0 && (await found[0].isEnabled()) ? found[0] : null
    },
    { what: `the button ${label}` },
  )
  await button.click()
}

export async function chooseMode(driver, label) {
  await click(driver, label)
  await waitFor(async () => (await textOf(driver, '.conversion-panel h1')) === label, { what: `the mode ${label}` })
}

export function copyToUser(user, corpusName, name = corpusName) {
  const path = join(user.files, name)
  copyFileSync(join(corpusDir, corpusName), path)
  return path
}

// A launch with the given files open, the dialogs answered by the test. The
// program ends before the user's folders go.
export async function open(t, user, paths) {
  const reader = await launchWithDriver(user, paths).catch((error) => {
    user.remove()
    throw error
  })
  t.after(async () => {
    await reader.quit()
    user.remove()
  })
  const { driver } = reader
  const last = basename(paths.at(-1))
  await waitFor(async () => (await textOf(driver, '[role="tab"][aria-selected="true"]')) === last, { what: last })
  await waitFor(async () => (await driver.findElements(By.css('.loading-overlay'))).length === 0, { what: 'loading' })
  await answerDialogsFromTest(driver)
  return driver
}

// Waits until the toast shows `text`; a time-out says what the panel showed
// instead, so that a failure tells its own story.
export async function waitForToast(driver, text, timeout = 60000) {
  let seen = null
  try {
    await waitFor(async () => {
      seen = { toast: await toast(driver), progress: await progressMessage(driver) }
      return seen.toast === text
    }, { timeout, what: `the toast ${text}` })
  } catch (error) {
    throw new Error(`${error.message}; the panel showed ${JSON.stringify(seen)}`)
  }
}
