// The reader's tools in the real window: text search with its keys, hits and
// way back, the results in groups, the outline and the thumbnails in the side
// panel, the compact toolbar, the dark theme, and the place kept across a
// work mode.
import assert from 'node:assert/strict'
import { after, describe, it } from 'node:test'
import { Key } from 'selenium-webdriver'
import { makeOutlinedPdf } from '../../ui/viewer/panel/test-support/outlinedPdf.js'
import { makePdf } from '../../ui/viewer/test-support/makePdf.js'
import { resizeWindow, stopDisplay, waitFor } from './rig.mjs'
import { present, startWith, textOf, waitShown, waitText } from './window.mjs'

after(stopDisplay)

const click = (driver, selector) => driver.findElement({ css: selector }).click()

const pressWithCtrl = (driver, key) => driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform()

// Ctrl+F as a user presses it, then the query typed into the focused field.
async function searchFor(driver, query) {
  await pressWithCtrl(driver, 'f')
  await waitFor(() => driver.executeScript('return document.activeElement?.classList.contains("search-field")'), {
    what: 'the focus in the search field',
  })
  await driver.switchTo().activeElement().sendKeys(query)
}

const chooseInList = (driver, label, value) =>
  driver.executeScript(
    `const list = document.querySelector('select[aria-label="' + arguments[0] + '"]');
     list.value = arguments[1];
     list.dispatchEvent(new Event('change'));`,
    label,
    value,
  )

describe('searching in the reader window', () => {
  it('focuses the field on Ctrl+F, jumps once to the first of the hits on two pages, goes back there and wraps at both ends', async (t) => {
    const { driver } = await startWith(t, 'trace.pdf', 'latin-paper-tracemonkey.pdf')
    await waitText(driver, '.status-page', '第 1 页，共 14 页')
    // Every page the status bar names from here on.
    await driver.executeScript(`
      window.__pagesShown = [];
      const line = document.querySelector('.status-page');
      new MutationObserver(() => window.__pagesShown.push(line.textContent.trim()))
        .observe(line, { childList: true, characterData: true, subtree: true });`)
    // "nanojit": once on page 7, three times on page 8.
    await searchFor(driver, 'nanojit')
    await waitText(driver, '.search-status', '第 1 / 4 处')
    assert.deepEqual(await driver.executeScript('return window.__pagesShown'), ['第 7 页，共 14 页'])
    await waitFor(() => textOf(driver, '.pdf-page[data-page="7"] mark.active-match'), { what: 'the match painted' })
    assert.match(await textOf(driver, '.pdf-page[data-page="7"] mark.active-match'), /^nanojit$/i)

    await click(driver, '.status-back')
    await waitText(driver, '.status-page', '第 1 页，共 14 页')
    await waitFor(async () => !(await present(driver, '.status-back')), { what: 'the back button gone' })

    const field = await driver.findElement({ css: '.search-field' })
    await field.sendKeys(Key.chord(Key.SHIFT, Key.ENTER))
    await waitText(driver, '.search-status', '第 4 / 4 处')
    await waitText(driver, '.status-page', '第 8 页，共 14 页')
    await field.sendKeys(Key.ENTER)
    await waitText(driver, '.search-status', '第 1 / 4 处')
    await waitText(driver, '.status-page', '第 7 页，共 14 页')
  })

  it('lists 65 hits in the side panel as 30, 30 and 5', async (t) => {
    const { driver } = await startWith(t, 'sixty-five.pdf', makePdf({ pages: 65 }))
    await searchFor(driver, 'page')
    await waitText(driver, '.search-status', '第 1 / 65 处')
    await click(driver, '.search-results-toggle')
    await waitText(driver, '.page-panel .panel-count', '65')
    const groups = []
    for (let group = 0; group < 3; group += 1) {
      if (group > 0) await click(driver, '.results-groups button:last-child')
      groups.push(
        await waitFor(
          () =>
            driver.executeScript(`
              const entries = [...document.querySelectorAll('.page-panel .result-entry')];
              const [previous, next] = document.querySelectorAll('.results-groups button');
              const first = entries[0]?.querySelector('strong').textContent;
              return first === arguments[0] && [entries.length, first, previous.disabled, next.disabled]`, `第 ${group * 30 + 1} 页`),
          { what: `group ${group + 1}` },
        ),
      )
    }
    assert.deepEqual(groups, [
      [30, '第 1 页', true, false],
      [30, '第 31 页', false, false],
      [5, '第 61 页', false, true],
    ])
  })
})

describe('the side panel in the reader window', () => {
  it('indents the children of a two-level outline, and an entry goes to its page with the way back kept', async (t) => {
    const { driver } = await startWith(t, 'outlined.pdf', makeOutlinedPdf())
    await click(driver, '[aria-label="目录 / 书签"]')
    const entries = await waitFor(
      () =>
        driver.executeScript(`
          const buttons = [...document.querySelectorAll('.page-panel .outline-entry')];
          return buttons.length > 0 && buttons.map((button) => {
            const range = document.createRange();
            range.selectNodeContents(button);
            return [button.textContent.trim(), Math.round(range.getBoundingClientRect().left - button.getBoundingClientRect().left)];
          })`),
      { what: 'the outline' },
    )
    assert.deepEqual(entries.slice(0, 4), [
      ['第一章 Introduction', 16],
      ['A section on page 5', 28],
      ['Index 11 of ten pages', 28],
      ['Project website', 16],
    ])
    assert.equal(await present(driver, '.status-back'), false)
    await driver.executeScript(`
      [...document.querySelectorAll('.outline-entry')].find((entry) => entry.textContent.includes('page 5')).click()`)
    await waitText(driver, '.status-page', '第 5 页，共 10 页')
    await click(driver, '.status-back')
    await waitText(driver, '.status-page', '第 1 页，共 10 页')
  })

  it("keeps thumbnail surfaces of a 500-page document only near the panel's visible part", async (t) => {
    const { driver } = await startWith(t, 'long.pdf', makePdf({ pages: 500 }))
    await click(driver, '[aria-label="页面缩略图"]')
    // The thumbnails drawn, and those whose buttons lie within 200 px of the panel's visible part.
    const drawnAndNear = () =>
      driver.executeScript(`
        const panel = document.querySelector('.page-panel');
        const view = panel.getBoundingClientRect();
        const bottom = view.top + panel.clientHeight;
        const buttons = [...panel.querySelectorAll('[data-thumb]')];
        const near = buttons.filter((button) => {
          const box = button.getBoundingClientRect();
          return box.bottom >= view.top - 200 && box.top <= bottom + 200;
        });
        const drawn = buttons.filter((button) => button.querySelector('.page-surface'));
        return {
          buttons: buttons.length,
          listHeight: panel.querySelector('.thumbnail-list').getBoundingClientRect().height,
          buttonHeight: buttons[0].getBoundingClientRect().height,
          near: near.map((b) => Number(b.dataset.thumb)),
          drawn: drawn.map((b) => Number(b.dataset.thumb)),
        };`)
    const settled = async (what) =>
      waitFor(
        async () => {
          const state = await drawnAndNear()
          return JSON.stringify(state.near) === JSON.stringify(state.drawn) && state
        },
        { what },
      )
    const top = await settled('the first thumbnails')
    // A list as long as 500 thumbnails, of which only those near are built
    // (the engine lays a button's height out to 1/64 px).
    assert.ok(Math.abs(top.listHeight - 500 * top.buttonHeight) <= 500 / 64, `list ${top.listHeight}, button ${top.buttonHeight}`)
    assert.ok(top.buttons <= 20, `${top.buttons} buttons`)
    assert.equal(top.drawn[0], 1)
    await driver.executeScript(`
      const panel = document.querySelector('.page-panel');
      panel.scrollTop = panel.scrollHeight / 2;`)
    const middle = await waitFor(
      async () => {
        const state = await settled('the thumbnails in the middle')
        return !state.drawn.includes(1) && state
      },
      { what: 'the first thumbnails released' },
    )
    assert.ok(middle.drawn.some((page) => page > 240 && page < 260), `drawn ${middle.drawn}`)
    assert.ok(middle.drawn.length > 0 && middle.drawn.length <= 8, `drawn ${middle.drawn}`)
    assert.ok(middle.buttons <= 20, `${middle.buttons} buttons`)
  })
})

describe('the toolbar and themes in the reader window', () => {
  it('moves layout, rotation and theme into the view menu at 1100 px and back when widened', async (t) => {
    const { driver } = await startWith(t, 'trace.pdf', 'latin-paper-tracemonkey.pdf')
    // The reader's controls in the bar outside the view menu, and those
    // inside it; the work-mode selector in the middle is the shell's.
    const controls = () =>
      driver.executeScript(`
        const name = (control) => control.getAttribute('aria-label') ?? control.textContent.trim();
        const all = [...document.querySelectorAll('.reader-toolbar [role="group"] :is(select, button)')];
        return {
          bar: all.filter((control) => !control.closest('.view-menu-panel') && control.checkVisibility()).map(name),
          menu: all.filter((control) => control.closest('.view-menu-panel')).map(name),
        }`)
    const wide = {
      bar: ['页面缩略图', '目录 / 书签', '上一页', '下一页', '阅读布局', '缩小', '放大', '适页', '适宽', '搜索', '顺时针旋转', '护眼模式'],
      menu: [],
    }
    await resizeWindow(driver, 1101, 800)
    assert.deepEqual(await controls(), wide)
    await resizeWindow(driver, 1100, 800)
    await waitFor(() => present(driver, '.view-menu-toggle'), { what: 'the view menu' })
    assert.deepEqual(await controls(), {
      bar: ['页面缩略图', '目录 / 书签', '上一页', '下一页', '缩小', '放大', '适页', '适宽', '搜索', '视图设置'],
      menu: ['阅读布局', '护眼模式', '顺时针旋转'],
    })
    const menuShown = () =>
      driver.executeScript('return document.querySelector(".view-menu-panel").checkVisibility()')
    await click(driver, '.view-menu-toggle')
    await waitFor(menuShown, { what: 'the view menu open' })
    // A choice made with the pointer hands the focus to the pages, and the menu goes with it.
    await click(driver, '.view-menu-rotate')
    await waitFor(async () => !(await menuShown()), { what: 'the view menu closed by a choice' })
    assert.ok(await driver.executeScript('return document.activeElement.classList.contains("pages-viewport")'))
    await click(driver, '.view-menu-toggle')
    await waitFor(menuShown, { what: 'the view menu open again' })
    await resizeWindow(driver, 1101, 800)
    await waitFor(async () => !(await present(driver, '.view-menu-toggle')), { what: 'the full bar' })
    assert.deepEqual(await controls(), wide)
  })

  it('recolours viewport, panel and status bar in the dark theme and leaves the page pixels as they were', async (t) => {
    const { driver } = await startWith(t, 'bitcoin.pdf', 'latin-paper-bitcoin.pdf')
    await click(driver, '[aria-label="页面缩略图"]')
    await waitFor(() => present(driver, '.page-panel [data-thumb="1"] canvas'), { what: 'the thumbnails' })
    const colours = () =>
      driver.executeScript(`
        const colour = (selector, property) => getComputedStyle(document.querySelector(selector))[property];
        return {
          root: document.querySelector('.reader').className,
          viewport: colour('.pages-viewport', 'backgroundColor'),
          panel: colour('.page-panel', 'backgroundColor'),
          statusBar: colour('.status-bar', 'backgroundColor'),
          statusText: colour('.status-bar', 'color'),
          pageBox: colour('.pdf-page', 'backgroundColor'),
        }`)
    const page = await driver.findElement({ css: '.pdf-page[data-page="1"]' })
    // A page is drawn in steps (the image, then the text layer); two equal
    // pictures in a row are the finished page.
    const finishedPicture = async () => {
      let previous = null
      return waitFor(
        async () => {
          const picture = await page.takeScreenshot()
          const same = picture === previous
          previous = picture
          return same && picture
        },
        { what: 'the page drawn' },
      )
    }
    const light = await finishedPicture()
    assert.deepEqual(await colours(), {
      root: 'reader theme-white',
      viewport: 'rgb(233, 237, 243)',
      panel: 'rgb(248, 250, 253)',
      statusBar: 'rgb(249, 251, 254)',
      statusText: 'rgb(147, 160, 179)',
      pageBox: 'rgb(255, 255, 255)',
    })
    await chooseInList(driver, '护眼模式', 'dark')
    await waitFor(async () => (await colours()).root === 'reader theme-dark', { what: 'the dark theme' })
    assert.deepEqual(await colours(), {
      root: 'reader theme-dark',
      viewport: 'rgb(39, 45, 56)',
      panel: 'rgb(50, 58, 71)',
      statusBar: 'rgb(48, 56, 70)',
      statusText: 'rgb(187, 197, 213)',
      pageBox: 'rgb(255, 255, 255)',
    })
    const dark = await finishedPicture()
    assert.ok(dark === light, 'the page box looks different in the dark theme')
  })
})

describe('work modes in the reader window', () => {
  it('comes back from a work mode at the page being read and keeps it', async (t) => {
    const { path, reader, driver, restart } = await startWith(t, 'trace.pdf', 'latin-paper-tracemonkey.pdf')
    const field = await driver.findElement({ css: '.page-field' })
    // In one call, WebKitWebDriver would hold Ctrl down over the digits too.
    await field.sendKeys(Key.chord(Key.CONTROL, 'a'))
    await field.sendKeys('12', Key.ENTER)
    await waitText(driver, '.status-page', '第 12 页，共 14 页')
    const chooseMode = (text) =>
      driver.executeScript(
        `[...document.querySelectorAll('.mode-button')].find((button) => button.textContent.trim() === arguments[0]).click()`,
        text,
      )
    await chooseMode('PDF 转图片')
    await waitFor(async () => !(await present(driver, '.reader')), { what: 'the work mode' })
    await chooseMode('PDF 阅读')
    await waitShown(driver, 'trace.pdf')
    await waitText(driver, '.status-page', '第 12 页，共 14 页')
    assert.equal(await driver.findElement({ css: '.page-field' }).getAttribute('value'), '12')

    // What was stored is the page being read: the next start opens there.
    const restarted = await restart(reader, [path])
    await waitShown(restarted.driver, 'trace.pdf')
    await waitText(restarted.driver, '.status-page', '第 12 页，共 14 页')
  })
})
