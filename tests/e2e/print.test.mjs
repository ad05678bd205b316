// Printing in the real window: the host takes the view's print over, so a
// landscape and a portrait page come out on sheets of their own sizes. No
// driver can work the system's print dialog; the test build writes the
// print into a PDF file instead when VEXA_TEST_PRINT_EXPORT names one.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { existsSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, describe, it } from 'node:test'
import { By } from 'selenium-webdriver'
import { makePdf } from '../../ui/viewer/test-support/makePdf.js'
import { stopDisplay, waitFor } from './rig.mjs'
import { testUser, waitShown } from './window.mjs'

after(stopDisplay)

const clickText = (driver, selector, text) => driver.executeScript(`
  [...document.querySelectorAll(arguments[0])].find((item) => item.textContent.includes(arguments[1])).click()`,
selector, text)

describe('printing in the reader window', () => {
  it('prints a landscape and a portrait page on sheets of their own sizes, each filled by its image', async (t) => {
    const { user, launch } = testUser(t)
    const path = join(user.files, 'mixed.pdf')
    writeFileSync(path, makePdf({ pages: [{ size: [842, 595] }, { size: [595, 842] }] }))
    const printed = join(user.root, 'printed.pdf')
    user.env.VEXA_TEST_PRINT_EXPORT = printed
    const { driver } = await launch([path])
    await waitShown(driver, 'mixed.pdf')

    await driver.findElement(By.css('.print-button')).click()
    await waitFor(() => driver.executeScript('return Boolean(document.querySelector("dialog.print-dialog[open]"))'), {
      what: 'the print dialog',
    })
    await clickText(driver, 'dialog label', '全部页面')
    await driver.findElement(By.xpath('//dialog//button[normalize-space()="继续打印"]')).click()
    // The page leaves its print state only when the host says the print is over.
    await waitFor(async () => existsSync(printed) && await driver.executeScript(`
      return !document.querySelector('.print-progress') && !document.getElementById('print-document')
        && !document.querySelector('.print-button').disabled`), { what: 'the print to end', timeout: 30000 })
    assert.equal(await driver.executeScript('return document.querySelector("[role=alert]")'), null)

    const sizes = execFileSync('pdfinfo', ['-f', '1', '-l', '2', printed], { encoding: 'utf8' })
    assert.deepEqual([...sizes.matchAll(/^Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts/gm)]
      .map(([, page, width, height]) => [Number(page), Math.round(Number(width)), Math.round(Number(height))]),
    [[1, 842, 595], [2, 595, 842]])
    assert.match(sizes, /^Pages:\s+2$/m)
    // Each sheet holds one image at 2 pixels per point, i.e. 144 pixels per
    // inch both ways when it covers the whole sheet.
    const images = execFileSync('pdfimages', ['-list', printed], { encoding: 'utf8' }).trim().split('\n').slice(2)
      .map((line) => line.trim().split(/\s+/)).map((cells) => cells.slice(0, 5).concat(cells.slice(12, 14)))
    assert.deepEqual(images.map(([page, , , width, height, xppi, yppi]) => [page, width, height, xppi, yppi]), [
      ['1', '1684', '1190', '144', '144'],
      ['2', '1190', '1684', '144', '144'],
    ])
  })
})
