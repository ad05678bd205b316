// Links inside documents in the real window: an entry of a document's
// printed table of contents goes to its page and Alt+Left returns; a place
// named by a link is reached and the status bar's back button returns; web
// and mail links reach the desktop's handler through the host, while links
// to local files and scripts never do. A recording program stands in for the
// browser and the mail program.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, describe, it } from 'node:test'
import { Key } from 'selenium-webdriver'
import { LINKS, makeLinkedPdf } from '../../ui/viewer/links/test-support/linkedPdf.js'
import { ensureDisplay, recordingOpener, stopDisplay, waitFor } from './rig.mjs'
import { toast } from './panel.mjs'
import { corpusCopy, hostCalls, recordHostCalls, testUser, textOf, waitShown, waitText } from './window.mjs'

after(stopDisplay)

// Every address a link could make the host hand on, so that a link that
// wrongly got through would reach the recorder too.
const LINK_TYPES = [
  'x-scheme-handler/https', 'x-scheme-handler/http', 'x-scheme-handler/mailto', 'x-scheme-handler/file',
  'x-scheme-handler/javascript', 'text/plain', 'application/octet-stream', 'inode/directory',
]

async function goToPage(driver, page, count) {
  const field = await driver.findElement({ css: '.page-field' })
  // In one call, WebKitWebDriver would hold Ctrl down over the digits too.
  await field.sendKeys(Key.chord(Key.CONTROL, 'a'))
  await field.sendKeys(String(page), Key.ENTER)
  await waitText(driver, '.status-page', `第 ${page} 页，共 ${count} 页`)
}

const altLeft = (driver) => driver.actions().keyDown(Key.ALT).sendKeys(Key.ARROW_LEFT).keyUp(Key.ALT).perform()

// The link of page `page` whose area holds the middle of the text run that
// reads `text`, once the page's links are drawn.
const linkOverText = (driver, page, text) =>
  waitFor(
    () =>
      driver.executeScript(
        `const box = document.querySelector('.pdf-page[data-page="' + arguments[0] + '"]');
         const run = box && [...box.querySelectorAll('.textLayer span')].find((span) => span.textContent.trim() === arguments[1]);
         if (!run) return null;
         const { left, top, width, height } = run.getBoundingClientRect();
         const [x, y] = [left + width / 2, top + height / 2];
         return [...box.querySelectorAll('.annotationLayer a')].find((link) => {
           const area = link.getBoundingClientRect();
           return area.left <= x && x <= area.right && area.top <= y && y <= area.bottom;
         }) ?? null`,
        page,
        text,
      ),
    { what: `the link over "${text}" on page ${page}` },
  )

// The link of the generated document's first page whose box is `name`'s.
const linkNamed = (driver, name) =>
  waitFor(
    () =>
      driver.executeScript(
        `const [x1, y1, x2, y2] = arguments[0];
         const canvas = document.querySelector('.pdf-page[data-page="1"] canvas')?.getBoundingClientRect();
         if (!canvas) return null;
         const scale = canvas.width / 612;
         const [x, y] = [canvas.left + ((x1 + x2) / 2) * scale, canvas.top + (792 - (y1 + y2) / 2) * scale];
         const hit = document.elementFromPoint(x, y);
         return hit?.matches('.annotationLayer a') ? hit : null`,
        LINKS[name].rect,
      ),
    { what: `the link "${name}"` },
  )

// The middle of link `name`'s box on screen (client pixels), and what lies
// there: whether it belongs to the link layer, and its pointer.
const boxMiddle = (driver, name) =>
  driver.executeScript(
    `const [x1, y1, x2, y2] = arguments[0];
     const canvas = document.querySelector('.pdf-page[data-page="1"] canvas').getBoundingClientRect();
     const scale = canvas.width / 612;
     const [x, y] = [canvas.left + ((x1 + x2) / 2) * scale, canvas.top + (792 - (y1 + y2) / 2) * scale];
     const hit = document.elementFromPoint(x, y);
     return { x: Math.round(x), y: Math.round(y), inLinks: hit.closest('.annotationLayer') !== null, cursor: getComputedStyle(hit).cursor }`,
    LINKS[name].rect,
  )

// A real click of the pointer at a point of the view.
const clickAt = (driver, { x, y }) => driver.actions().move({ origin: 'viewport', x, y }).click().perform()

// Takes every program of this machine that handles web addresses away from
// `user`, as a desktop without a browser; answers what GIO then finds for
// them, in its own words.
async function withoutBrowser(user) {
  const config = join(user.root, 'config')
  mkdirSync(config, { recursive: true })
  user.env.XDG_CONFIG_HOME = config
  const env = { ...process.env, ...user.env, DISPLAY: await ensureDisplay() }
  const handlers = (scheme) =>
    execFileSync('gio', ['mime', `x-scheme-handler/${scheme}`], { env, encoding: 'utf8' })
      .split('\n')
      .filter((line) => line.startsWith('\t'))
      .map((line) => line.trim())
  const removed = ['http', 'https'].map((scheme) => `x-scheme-handler/${scheme}=${[...new Set(handlers(scheme))].join(';')};`)
  writeFileSync(join(config, 'mimeapps.list'), ['[Removed Associations]', ...removed, ''].join('\n'))
  return execFileSync('gio', ['mime', 'x-scheme-handler/https'], { env, encoding: 'utf8' }).trim()
}

const recorded = (log) => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : [])

describe('links inside documents', () => {
  it('goes from an entry of the printed table of contents to its page, and Alt+Left returns', async (t) => {
    const { user, launch } = testUser(t)
    const path = corpusCopy(user, 'outline-nested-live-manual.pdf', 'manual.pdf')
    const { driver } = await launch([path])
    // Its title page has no text to wait for.
    await waitText(driver, '.status-page', '第 1 页，共 64 页')
    await goToPage(driver, 3, 64)
    const entry = await linkOverText(driver, 3, '3. Installation')
    assert.equal(await driver.executeScript('return getComputedStyle(arguments[0]).cursor', entry), 'pointer')
    await entry.click()
    // The manual numbers its pages apart from its front matter: its page 8
    // is page 15 of the file. The entry names the chapter's heading (XYZ at
    // 715.84 points up the 841.89-point page) as the view's top edge.
    await waitText(driver, '.status-page', '第 15 页，共 64 页')
    const offset = await driver.executeScript(`
      const view = document.querySelector('.pages-viewport').getBoundingClientRect();
      const box = document.querySelector('.pdf-page[data-page="15"]').getBoundingClientRect();
      return (view.top - box.top) / box.height`)
    assert.ok(Math.abs(offset - (841.89 - 715.84) / 841.89) < 0.005, `the view's top ${offset} of the way down page 15`)
    await altLeft(driver)
    await waitText(driver, '.status-page', '第 3 页，共 64 页')
  })

  it('reaches the place a link names, and the back button returns', async (t) => {
    const { user, launch } = testUser(t)
    const path = join(user.files, 'linked.pdf')
    writeFileSync(path, makeLinkedPdf())
    const { driver } = await launch([path])
    await waitShown(driver, 'linked.pdf')
    await (await linkNamed(driver, 'place')).click()
    await waitText(driver, '.status-page', '第 4 页，共 6 页')
    // The link names the middle of page 4 as the view's top edge.
    const offset = await driver.executeScript(`
      const view = document.querySelector('.pages-viewport').getBoundingClientRect();
      const box = document.querySelector('.pdf-page[data-page="4"]').getBoundingClientRect();
      return (view.top - box.top) / box.height`)
    assert.ok(Math.abs(offset - 0.5) < 0.01, `the view's top ${offset} of the way down page 4`)
    await driver.findElement({ css: '.status-back' }).click()
    await waitText(driver, '.status-page', '第 1 页，共 6 页')
  })

  it('hands web and mail links to the desktop through the host, and links to files and scripts to nothing', async (t) => {
    const { user, launch } = testUser(t)
    const log = recordingOpener(user, LINK_TYPES)
    const path = join(user.files, 'linked.pdf')
    writeFileSync(path, makeLinkedPdf())
    const { driver } = await launch([path])
    await waitShown(driver, 'linked.pdf')
    await linkNamed(driver, 'web')
    await recordHostCalls(driver)

    for (const name of ['file', 'script', 'scriptAction']) {
      const middle = await boxMiddle(driver, name)
      assert.equal(middle.inLinks, false, `no link over "${name}"`)
      assert.notEqual(middle.cursor, 'pointer', `no hand over "${name}"`)
      await clickAt(driver, middle)
    }
    // Clicked after them, the web link's address is the first the handler gets.
    await clickAt(driver, await boxMiddle(driver, 'web'))
    await waitFor(() => recorded(log).length >= 1, { what: 'the web address at the handler' })
    assert.deepEqual(recorded(log), ['https://example.com/vexa?links=1'])

    await clickAt(driver, await boxMiddle(driver, 'mail'))
    await waitFor(() => recorded(log).length >= 2, { what: 'the mail address at the handler' })
    assert.deepEqual(recorded(log), ['https://example.com/vexa?links=1', 'mailto:reader@example.com'])
    assert.deepEqual(
      (await hostCalls(driver, 'open_link')).map((call) => call.args),
      [{ url: 'https://example.com/vexa?links=1' }, { url: 'mailto:reader@example.com' }],
    )
    assert.equal(await textOf(driver, '.status-page'), '第 1 页，共 6 页')
  })

  it("says so when the desktop has no program for a web address", async (t) => {
    const { user, launch } = testUser(t)
    // Were a browser left, the test would start it: it stops first.
    assert.match(await withoutBrowser(user), /^No default applications for .x-scheme-handler\/https.$/)
    const path = join(user.files, 'linked.pdf')
    writeFileSync(path, makeLinkedPdf())
    const { driver } = await launch([path])
    await waitShown(driver, 'linked.pdf')
    await clickAt(driver, await boxMiddle(driver, 'web'))
    await waitFor(async () => (await toast(driver)) === '无法打开此链接，请检查系统的默认浏览器或邮件程序。', {
      what: 'the failure in the toast',
    })
    assert.equal(await textOf(driver, '.status-page'), '第 1 页，共 6 页')
  })

  it('selects the text a link covers with a drag that starts beside it', async (t) => {
    const { user, launch } = testUser(t)
    const path = join(user.files, 'linked.pdf')
    writeFileSync(path, makeLinkedPdf())
    const { driver } = await launch([path])
    await waitShown(driver, 'linked.pdf')
    // From the "1" of "Page 1" (72 to 148 points, base line at 696) leftwards
    // over the link on "Pa" to the margin.
    const [from, to] = await driver.executeScript(`
      const canvas = document.querySelector('.pdf-page[data-page="1"] canvas').getBoundingClientRect();
      const scale = canvas.width / 612;
      const at = (x) => ({ x: Math.round(canvas.left + x * scale), y: Math.round(canvas.top + (792 - 703) * scale) });
      return [at(146), at(40)]`)
    await driver
      .actions()
      .move({ origin: 'viewport', ...from })
      .press()
      .move({ origin: 'viewport', x: Math.round((from.x + to.x) / 2), y: from.y })
      .move({ origin: 'viewport', ...to })
      .release()
      .perform()
    assert.equal((await driver.executeScript('return getSelection().toString()')).trim(), 'Page 1')
  })
})
