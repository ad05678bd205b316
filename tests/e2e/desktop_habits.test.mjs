// What a desktop reader's user takes for granted, in the real window: the
// program's own menu on a page and no engine menu anywhere, no reload or
// navigation that would end the tabs, Ctrl+A on the page, F11 for full
// screen, a quiet password cancel, and the host's own words where the
// desktop's would be English.
import assert from 'node:assert/strict'
import { mkdirSync, readdirSync, symlinkSync } from 'node:fs'
import { join } from 'node:path'
import { after, describe, it } from 'node:test'
import { By, Key } from 'selenium-webdriver'
import { chooseMode, click, copyToUser, open, progressMessage, toast } from './panel.mjs'
import { hostCall, makeUser, queueDialogAnswer, stopDisplay, waitFor } from './rig.mjs'
import {
  corpusCopy,
  launchLater,
  pressPointer,
  readerGeometry,
  readerPopups,
  startWith,
  tabState,
  testUser,
  textOf,
  waitShown,
} from './window.mjs'

after(stopDisplay)

// The reader started with a corpus file whose text layer is built, and the
// same file in a new run of the program.
async function startReading(t, corpusName, name) {
  const { user, reader, path, restart } = await startWith(t, name, corpusName)
  await textLayerBuilt(reader.driver)
  const again = async () => {
    const next = await restart(reader, [path])
    await waitShown(next.driver, name)
    await textLayerBuilt(next.driver)
    return next.driver
  }
  return { user, driver: reader.driver, again }
}

// The status bar tells whether the current page has text once its text layer is complete.
const textLayerBuilt = (driver) =>
  waitFor(() => driver.executeScript('return document.querySelector(".status-text") !== null'), {
    what: 'the text layer',
  })

// Counts every contextmenu event that reaches the page from now on, before
// any other listener hears of it.
const recordContextMenus = (driver) =>
  driver.executeScript(`
    window.__contextMenus = [];
    window.addEventListener('contextmenu', (event) => window.__contextMenus.push(event), true);`)
const contextMenusSeen = (driver) => driver.executeScript('return window.__contextMenus.length')

// A right-click as from a real mouse, once the page has had its event. A
// host call then goes through the host's event loop, which has shown an
// engine menu by then if it was to show one.
async function rightClick(user, driver, x, y) {
  const before = await contextMenusSeen(driver)
  await pressPointer(user, x, y, 3)
  await waitFor(async () => (await contextMenusSeen(driver)) === before + 1, { what: 'the contextmenu event' })
  await hostCall(driver, 'close_pdf', { id: 'none' })
}

const centreOf = (driver, selector) =>
  driver.executeScript(
    `const box = document.querySelector(arguments[0]).getBoundingClientRect();
     return { x: box.left + box.width / 2, y: box.top + box.height / 2 };`,
    selector,
  )

const menuItems = (driver) =>
  driver.executeScript(`return [...document.querySelectorAll('.page-menu [role="menuitem"]')]
    .map((item) => ({ label: item.textContent.trim(), enabled: !item.disabled }))`)

const menuShown = (driver) => driver.executeScript('return document.querySelector(".page-menu") !== null')

async function openPageMenu(user, driver, page, where = 'centre') {
  const point = await driver.executeScript(
    `const box = document.querySelector('.pdf-page[data-page="' + arguments[0] + '"]').getBoundingClientRect();
     const view = document.querySelector('.pages-viewport').getBoundingClientRect();
     const top = Math.max(box.top, view.top);
     const bottom = Math.min(box.bottom, view.bottom);
     const y = arguments[1] === 'low' ? bottom - 12 : (top + bottom) / 2;
     return { x: box.left + box.width / 2, y };`,
    page,
    where,
  )
  await rightClick(user, driver, point.x, point.y)
  assert.deepEqual(await readerPopups(user), [])
  await waitFor(() => menuShown(driver), { what: 'the page menu' })
  return point
}

const pageTextOf = (driver, page) =>
  driver.executeScript(
    "return document.querySelector('.pdf-page[data-page=\"' + arguments[0] + '\"] .textLayer').textContent",
    page,
  )

// The selection as the page has it: its text and the page it starts on.
const selectionState = (driver) =>
  driver.executeScript(`
    const selection = document.getSelection();
    const start = selection.anchorNode && (selection.anchorNode.nodeType === 1 ? selection.anchorNode : selection.anchorNode.parentElement);
    return { text: selection.toString(), page: start?.closest('.pdf-page')?.dataset.page ?? null };`)

const squeezed = (text) => text.replace(/\s+/g, '')

const pressKeys = async (driver, ...keys) => {
  let actions = driver.actions()
  for (const key of keys) actions = actions.keyDown(key)
  for (const key of [...keys].reverse()) actions = actions.keyUp(key)
  await actions.perform()
}

describe('the context menu in the reader window', () => {
  it('shows the program’s own menu on a page and no engine menu on a page, the toolbar or a field', async (t) => {
    const { user, driver } = await startReading(t, 'latin-paper-tracemonkey.pdf', 'trace.pdf')
    await recordContextMenus(driver)

    await openPageMenu(user, driver, 1)
    assert.deepEqual(await readerPopups(user), [])
    assert.deepEqual(await menuItems(driver), [
      { label: '复制', enabled: false },
      { label: '选择本页文字', enabled: true },
      { label: '复制本页为图片', enabled: true },
      { label: '打印…', enabled: true },
    ])
    await driver.switchTo().activeElement().sendKeys(Key.ESCAPE)
    await waitFor(async () => !(await menuShown(driver)), { what: 'the menu to close' })

    for (const selector of ['.reader-toolbar .page-field', '[role="tab"]', '.status-bar']) {
      const point = await centreOf(driver, selector)
      await rightClick(user, driver, point.x, point.y)
      assert.deepEqual(await readerPopups(user), [], selector)
      assert.equal(await menuShown(driver), false, selector)
    }
    // The host refuses the engine's menu even where the page would let it
    // show: here the page's own handler never hears of the right-click.
    await driver.executeScript(
      "window.addEventListener('contextmenu', (event) => event.stopImmediatePropagation(), true)",
    )
    const page = await centreOf(driver, '.pdf-page[data-page="1"]')
    await rightClick(user, driver, page.x, page.y)
    assert.deepEqual(await readerPopups(user), [])
    assert.equal(await menuShown(driver), false)

    // Typing in the field still works after its right-click.
    const field = await driver.findElement(By.css('.reader-toolbar .page-field'))
    await field.click()
    await field.sendKeys(Key.END, Key.BACK_SPACE, '3', Key.ENTER)
    await waitFor(async () => (await textOf(driver, '.status-page')) === '第 3 页，共 14 页', { what: 'page 3' })
  })

  it('selects the page’s text, copies it, copies the page image and prints, in Chinese and in English', async (t) => {
    const { user, driver, again } = await startReading(t, 'latin-paper-tracemonkey.pdf', 'trace.pdf')
    await recordContextMenus(driver)

    // Arrows move in the menu, Enter chooses: the second item selects the page.
    await openPageMenu(user, driver, 1)
    // Copy is not offered without a selection, so the focus starts on the second item.
    const focused = () => driver.switchTo().activeElement().getText()
    assert.equal(await focused(), '选择本页文字')
    await driver.switchTo().activeElement().sendKeys(Key.END)
    assert.equal(await focused(), '打印…')
    await driver.switchTo().activeElement().sendKeys(Key.ARROW_DOWN)
    assert.equal(await focused(), '选择本页文字')
    await driver.switchTo().activeElement().sendKeys(Key.ARROW_UP)
    assert.equal(await focused(), '打印…')
    await driver.switchTo().activeElement().sendKeys(Key.ARROW_UP)
    assert.equal(await focused(), '复制本页为图片')
    await driver.switchTo().activeElement().sendKeys(Key.HOME, Key.ENTER)
    const pageText = await pageTextOf(driver, 1)
    await waitFor(async () => (await selectionState(driver)).page === '1', { what: 'the selection on page 1' })
    assert.equal(squeezed((await selectionState(driver)).text), squeezed(pageText))
    assert.ok(squeezed(pageText).length > 1000)

    // With the selection, Copy is offered and puts the text on the clipboard.
    await openPageMenu(user, driver, 1)
    assert.deepEqual((await menuItems(driver))[0], { label: '复制', enabled: true })
    await click(driver, '复制')
    await pressKeys(driver, Key.CONTROL, 'f')
    const search = await waitFor(
      async () => {
        const found = await driver.findElements(By.css('.search-field'))
        return found[0] ?? null
      },
      { what: 'the search field' },
    )
    await pressKeys(driver, Key.CONTROL, 'v')
    await waitFor(async () => (await search.getAttribute('value')).length > 0, { what: 'the pasted text' })
    assert.ok(squeezed(pageText).startsWith(squeezed(await search.getAttribute('value')).slice(0, 60)))
    await driver.switchTo().activeElement().sendKeys(Key.ESCAPE)

    await openPageMenu(user, driver, 1)
    await click(driver, '复制本页为图片')
    await waitFor(async () => (await textOf(driver, '.notice')) === 'trace.pdf · 第 1 页已复制，可直接粘贴。', {
      what: 'the copy notice',
    })

    // Print offers the page that was right-clicked as the current one.
    await driver.executeScript(
      'document.querySelector(\'.pdf-page[data-page="2"]\').scrollIntoView({ block: "center" })',
    )
    await waitFor(async () => (await textOf(driver, '.status-page')) === '第 2 页，共 14 页', { what: 'page 2' })
    await openPageMenu(user, driver, 2)
    await click(driver, '打印…')
    await waitFor(async () => (await textOf(driver, 'dialog.print-dialog .print-choices label')) === '当前页 · 2', {
      what: 'the print dialog',
    })
    await click(driver, '取消')

    await driver.executeScript('localStorage.setItem("vexa-language", "en")')
    const english = await again()
    await recordContextMenus(english)
    await openPageMenu(user, english, 1)
    assert.deepEqual(
      (await menuItems(english)).map((item) => item.label),
      ['Copy', 'Select page text', 'Copy page as image', 'Print…'],
    )
  })

  it('stays inside the window and closes on a press outside it and on a scroll', async (t) => {
    const { user, driver } = await startReading(t, 'latin-paper-tracemonkey.pdf', 'trace.pdf')
    await recordContextMenus(driver)
    const point = await openPageMenu(user, driver, 1, 'low')
    const box = await driver.executeScript(`const box = document.querySelector('.page-menu').getBoundingClientRect();
      return { top: box.top, bottom: box.bottom, left: box.left, right: box.right, height: innerHeight, width: innerWidth };`)
    assert.ok(box.bottom <= box.height && box.top >= 0 && box.right <= box.width, JSON.stringify(box))
    // Not room below the pointer: the menu stands above it.
    assert.ok(box.bottom <= point.y + 1, JSON.stringify({ box, point }))

    await pressPointer(user, 20, point.y, 1)
    await waitFor(async () => !(await menuShown(driver)), { what: 'the menu to close on a press' })
    await openPageMenu(user, driver, 1)
    await driver.executeScript('document.querySelector(".pages-viewport").scrollTop += 200')
    await waitFor(async () => !(await menuShown(driver)), { what: 'the menu to close on a scroll' })
  })
})

describe('no navigation away from the reader', () => {
  it('keeps the open tabs through F5, Ctrl+R, Alt+arrows and navigations asked of the view', async (t) => {
    const { user, driver } = await startReading(t, 'latin-paper-tracemonkey.pdf', 'trace.pdf')
    await driver.executeScript('window.__samePage = true')
    for (const keys of [
      [Key.F5],
      [Key.CONTROL, 'r'],
      [Key.CONTROL, Key.SHIFT, 'r'],
      [Key.ALT, Key.ARROW_RIGHT],
      [Key.ALT, Key.ARROW_LEFT],
    ]) {
      await pressKeys(driver, ...keys)
    }
    await pressPointer(user, 600, 400, 8)
    await pressPointer(user, 600, 400, 9)
    // Each on its own, so that none is overtaken by the next before the view decides on it.
    for (const away of [
      "location.assign('/index.html?away')",
      "location.href = 'vexa://localhost/assets/'",
      'history.back()',
      "Object.assign(document.body.appendChild(document.createElement('a')), { href: '/index.html?link' }).click()",
    ]) {
      await driver.executeScript(away)
      await hostCall(driver, 'close_pdf', { id: 'none' })
    }
    // Enough happens before the checks for any of these to have gone through:
    // a second file comes from a later launch and is drawn.
    const other = corpusCopy(user, 'cjk-zh-refcard-tables.pdf', 'refcard.pdf')
    await launchLater(user, [other])
    await waitShown(driver, 'refcard.pdf')
    assert.equal(await driver.executeScript('return window.__samePage === true'), true)
    assert.deepEqual((await tabState(driver)).names, ['trace.pdf', 'refcard.pdf'])
  })
})

describe('keys of the reader window', () => {
  it('selects the current page’s text on Ctrl+A, and a field’s own text inside the field', async (t) => {
    const { driver } = await startReading(t, 'latin-paper-tracemonkey.pdf', 'trace.pdf')
    await pressKeys(driver, Key.CONTROL, 'a')
    await waitFor(async () => (await selectionState(driver)).page === '1', { what: 'the page selected' })
    const selected = await selectionState(driver)
    assert.equal(squeezed(selected.text), squeezed(await pageTextOf(driver, 1)))
    assert.ok(!selected.text.includes('PDF 阅读'))

    // In the page number field Ctrl+A selects the field's number, which the next key replaces.
    await driver.findElement(By.css('.reader-toolbar .page-field')).click()
    await pressKeys(driver, Key.CONTROL, 'a')
    await driver.switchTo().activeElement().sendKeys('5', Key.ENTER)
    await waitFor(async () => (await textOf(driver, '.status-page')) === '第 5 页，共 14 页', { what: 'page 5' })
  })

  it('enters full screen on F11 and leaves it on Escape, after Escape has closed the search bar', async (t) => {
    const { user, driver } = await startReading(t, 'latin-paper-tracemonkey.pdf', 'trace.pdf')
    const screen = await driver.executeScript('return [screen.width, screen.height]')
    const sizeOfView = () => driver.executeScript('return [innerWidth, innerHeight]')
    const before = await sizeOfView()
    assert.notDeepEqual(before, screen)

    await pressKeys(driver, Key.F11)
    await waitFor(async () => JSON.stringify(await sizeOfView()) === JSON.stringify(screen), {
      what: 'the view to fill the screen',
    })
    // The X window itself covers the screen.
    assert.deepEqual(await readerGeometry(user), { x: 0, y: 0, width: screen[0], height: screen[1] })

    // The first Escape closes the search bar, the next leaves full screen.
    await pressKeys(driver, Key.CONTROL, 'f')
    await waitFor(() => driver.executeScript('return document.querySelector(".search-bar") !== null'), {
      what: 'the search bar',
    })
    await driver.switchTo().activeElement().sendKeys(Key.ESCAPE)
    await waitFor(() => driver.executeScript('return document.querySelector(".search-bar") === null'), {
      what: 'the search bar to close',
    })
    assert.deepEqual(await sizeOfView(), screen)
    await pressKeys(driver, Key.ESCAPE)
    await waitFor(async () => JSON.stringify(await sizeOfView()) === JSON.stringify(before), {
      what: 'the view back at its size',
    })
    assert.deepEqual(await readerGeometry(user), { x: 0, y: 0, width: before[0], height: before[1] })

    // F11 again enters, and F11 leaves.
    await pressKeys(driver, Key.F11)
    await waitFor(async () => JSON.stringify(await sizeOfView()) === JSON.stringify(screen), { what: 'full screen' })
    await pressKeys(driver, Key.F11)
    await waitFor(async () => JSON.stringify(await sizeOfView()) === JSON.stringify(before), { what: 'a window' })
  })
})

describe('quiet and own messages', () => {
  it('closes a cancelled password prompt without a failure', async (t) => {
    const { user, launch } = testUser(t)
    const { driver } = await launch([])
    await waitFor(() => driver.executeScript('return document.querySelector(".home") !== null'), {
      what: 'the home screen',
    })
    const locked = corpusCopy(user, 'encrypted-userpw-aes256-01.pdf', 'locked.pdf')
    await launchLater(user, [locked])
    await waitFor(
      () => driver.executeScript('return document.querySelector("dialog[open] input[type=password]") !== null'),
      {
        what: 'the password prompt',
      },
    )
    await click(driver, '取消')
    await waitFor(() => driver.executeScript('return document.querySelector("dialog, .loading-overlay") === null'), {
      what: 'the prompt and the opening to end',
    })
    assert.equal(await driver.executeScript('return document.querySelector("[role=alert]") === null'), true)
    assert.deepEqual((await tabState(driver)).names, [])
  })

  it('says in its own words that no program opens the folder of an export', async (t) => {
    const user = makeUser()
    // A desktop with no program for anything: the system's shared data
    // without its applications, and no user applications or defaults.
    const bare = join(user.root, 'bare-desktop')
    mkdirSync(join(bare, 'config'), { recursive: true })
    for (const entry of readdirSync('/usr/share')) {
      if (entry !== 'applications') symlinkSync(join('/usr/share', entry), join(bare, entry))
    }
    Object.assign(user.env, {
      XDG_DATA_DIRS: bare,
      XDG_CONFIG_HOME: join(bare, 'config'),
      XDG_CONFIG_DIRS: join(bare, 'config'),
    })
    const paper = copyToUser(user, 'cjk-ja-cmap-sjis-nonembedded.pdf', 'short.pdf')
    const driver = await open(t, user, [paper])
    await chooseMode(driver, 'PDF 转图片')
    await queueDialogAnswer(driver, user.files)
    await click(driver, '开始转换')
    await waitFor(async () => (await progressMessage(driver)) === '图片转换完成', {
      timeout: 60000,
      what: 'the export',
    })
    await click(driver, '打开文件夹')
    await waitFor(async () => (await toast(driver)) === '系统中没有可以打开它的程序，请设置默认应用后重试。', {
      what: 'the toast',
    })
  })
})
