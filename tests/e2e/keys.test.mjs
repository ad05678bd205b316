// The reading keys and the wheel in the real window: they act on the pages
// whatever was clicked or chosen before, continuous scrolling scrolls, the
// single and two-page layouts turn pages; the tab strip when it overflows;
// tooltips that go when their control is pressed.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, describe, it } from 'node:test'
import { Key } from 'selenium-webdriver'
import { makePdf } from '../../ui/viewer/test-support/makePdf.js'
import { ensureDisplay, inPage, resizeWindow, stopDisplay, waitFor } from './rig.mjs'
import { readerWindow, startWith, testUser, textOf, waitShown, waitText } from './window.mjs'

after(stopDisplay)

const press = (driver, ...keys) =>
  driver
    .actions()
    .sendKeys(...keys)
    .perform()
const viewportTop = (driver) => driver.executeScript('return document.querySelector(".pages-viewport").scrollTop')
const statusPage = (page, count) => `第 ${page} 页，共 ${count} 页`

// Wheel steps of 120 over `element`, quickly one after the other (negative:
// towards the user). WebKitWebDriver takes a scroll action's delta as a
// position reached from the one before in the same session, and sends the
// difference, so each step is given as the running total.
const wheelTotals = new WeakMap()
async function wheel(driver, element, steps) {
  let total = wheelTotals.get(driver) ?? 0
  let actions = driver.actions()
  for (let step = 0; step < Math.abs(steps); step += 1) {
    total += Math.sign(steps) * 120
    actions = actions.scroll(0, 0, 0, total, element)
  }
  wheelTotals.set(driver, total)
  await actions.perform()
}

// A layout chosen as a user does: the list pressed open, then the option.
async function chooseLayout(driver, value) {
  await driver.findElement({ css: 'select[aria-label="阅读布局"]' }).click()
  await driver.findElement({ css: `select[aria-label="阅读布局"] option[value="${value}"]` }).click()
  await waitFor(
    () => driver.executeScript('return document.querySelector(".pages-stack").classList.contains(arguments[0])', value),
    {
      what: `the layout ${value}`,
    },
  )
}

// What the page shows once the effects of the input so far have run: the
// current page and the page boxes built, after two frames.
const settled = (driver) =>
  inPage(
    driver,
    `await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
     return {
       page: Number(document.querySelector('.page-field').value),
       boxes: [...document.querySelectorAll('.pdf-page')].map((box) => Number(box.dataset.page)),
     }`,
  )

// The pages whose boxes lie wholly inside the viewport.
const wholePagesInView = (driver) =>
  driver.executeScript(`
    const view = document.querySelector('.pages-viewport').getBoundingClientRect();
    return [...document.querySelectorAll('.pdf-page')].filter((box) => {
      const rect = box.getBoundingClientRect();
      return rect.top >= view.top - 1 && rect.bottom <= view.bottom + 1;
    }).map((box) => Number(box.dataset.page)).sort((a, b) => a - b)`)

describe('the reading keys in continuous scrolling', () => {
  it('go on scrolling after a click on a page and three PageDown presses: Down, Up, Space, Home and End', async (t) => {
    const { driver } = await startWith(t, 'trace.pdf', 'latin-paper-tracemonkey.pdf')
    await driver.findElement({ css: '.pdf-page[data-page="1"]' }).click()
    for (let press3 = 0; press3 < 3; press3 += 1) await press(driver, Key.PAGE_DOWN)
    await waitText(driver, '.status-page', statusPage(4, 14))

    const start = await viewportTop(driver)
    await press(driver, Key.ARROW_DOWN)
    await waitFor(async () => (await viewportTop(driver)) === start + 40, { what: 'Down to scroll a line' })
    await press(driver, Key.ARROW_UP)
    await waitFor(async () => (await viewportTop(driver)) === start, { what: 'Up to scroll back' })
    const height = await driver.executeScript('return document.querySelector(".pages-viewport").clientHeight')
    await press(driver, Key.SPACE)
    await waitFor(async () => (await viewportTop(driver)) === start + height - 40, { what: 'Space to scroll a view' })
    await press(driver, Key.END)
    await waitText(driver, '.status-page', statusPage(14, 14))
    await press(driver, Key.HOME)
    await waitText(driver, '.status-page', statusPage(1, 14))
  })

  it('takes PageDown at once after a layout is chosen from its list', async (t) => {
    const { driver } = await startWith(t, 'trace.pdf', 'latin-paper-tracemonkey.pdf')
    await chooseLayout(driver, 'single')
    await press(driver, Key.PAGE_DOWN)
    await waitText(driver, '.status-page', statusPage(2, 14))
    assert.deepEqual(await settled(driver), { page: 2, boxes: [2] })
  })
})

describe('the single and two-page layouts', () => {
  it('turn pages in the single-page layout by the wheel, one page a gesture, and by Space', async (t) => {
    const { driver } = await startWith(t, 'twelve.pdf', makePdf({ pages: 12 }))
    await chooseLayout(driver, 'single')
    const viewport = await driver.findElement({ css: '.pages-viewport' })
    // One gesture of three quick wheel steps.
    await wheel(driver, viewport, 3)
    await waitText(driver, '.status-page', statusPage(2, 12))
    assert.deepEqual(await settled(driver), { page: 2, boxes: [2] })

    await press(driver, Key.SPACE)
    await waitText(driver, '.status-page', statusPage(3, 12))
    await press(driver, Key.ARROW_DOWN)
    await waitText(driver, '.status-page', statusPage(4, 12))
    await driver.actions().keyDown(Key.SHIFT).sendKeys(Key.SPACE).keyUp(Key.SHIFT).perform()
    await waitText(driver, '.status-page', statusPage(3, 12))
    await press(driver, Key.END)
    await waitText(driver, '.status-page', statusPage(12, 12))
    await wheel(driver, viewport, -1)
    await waitText(driver, '.status-page', statusPage(11, 12))
    assert.deepEqual(await settled(driver), { page: 11, boxes: [11] })
  })

  it('scroll through a page taller than the view before the wheel turns it', async (t) => {
    const { driver } = await startWith(t, 'twelve.pdf', makePdf({ pages: 12 }))
    await chooseLayout(driver, 'single')
    await driver.findElement({ css: '.fit-width' }).click()
    const viewport = await driver.findElement({ css: '.pages-viewport' })
    await waitFor(
      () =>
        driver.executeScript(
          'const v = document.querySelector(".pages-viewport"); return v.scrollHeight > v.clientHeight * 1.5',
        ),
      { what: 'a page taller than the view' },
    )
    await wheel(driver, viewport, 1)
    await waitFor(async () => (await viewportTop(driver)) > 0, { what: 'the page to scroll' })
    assert.equal((await settled(driver)).page, 1)
    // To the page's bottom, then on.
    await driver.executeScript('const v = document.querySelector(".pages-viewport"); v.scrollTop = v.scrollHeight')
    await wheel(driver, viewport, 1)
    await waitText(driver, '.status-page', statusPage(2, 12))
  })

  it('show two new pages with each PageDown in the two-page layout', async (t) => {
    const { driver } = await startWith(t, 'twelve.pdf', makePdf({ pages: 12 }))
    await chooseLayout(driver, 'double')
    await waitFor(async () => (await wholePagesInView(driver)).join() === '1,2', { what: 'pages 1 and 2 in view' })
    await press(driver, Key.PAGE_DOWN)
    await waitFor(async () => (await wholePagesInView(driver)).join() === '3,4', { what: 'pages 3 and 4 in view' })
    await press(driver, Key.SPACE)
    await waitFor(async () => (await wholePagesInView(driver)).join() === '5,6', { what: 'pages 5 and 6 in view' })
    await press(driver, Key.PAGE_UP)
    await waitFor(async () => (await wholePagesInView(driver)).join() === '3,4', { what: 'pages 3 and 4 again' })
  })
})

// Whether the element lies wholly inside the tab list's visible part.
const wholeInStrip = (driver, selector) =>
  driver.executeScript(
    `const strip = document.querySelector('[role="tablist"]').getBoundingClientRect();
     const rect = document.querySelector(arguments[0])?.getBoundingClientRect();
     return Boolean(rect) && rect.width > 0 && rect.left >= strip.left - 1 && rect.right <= strip.right + 1`,
    selector,
  )
const stripScroll = (driver) => driver.executeScript('return document.querySelector("[role=tablist]").scrollLeft')

describe('the tab strip', () => {
  it('scrolls with its buttons and the wheel when five tabs overflow it at 1000 px, the active close button in view', async (t) => {
    const { user, launch } = testUser(t)
    const names = ['chapter-one.pdf', 'chapter-two.pdf', 'chapter-three.pdf', 'chapter-four.pdf', 'chapter-five.pdf']
    const paths = names.map((name, index) => {
      const path = join(user.files, name)
      writeFileSync(path, makePdf({ pages: index + 1 }))
      return path
    })
    const { driver } = await launch(paths)
    await resizeWindow(driver, 1000, 700)
    await waitShown(driver, 'chapter-five.pdf')
    const first = '.tab:first-child'
    const activeClose = '.tab.active .tab-close'
    await waitFor(() => wholeInStrip(driver, activeClose), { what: 'the active tab’s close button in view' })
    assert.equal(await wholeInStrip(driver, first), false)

    // The wheel, turned as for scrolling down a page, moves the strip back to its start.
    const strip = await driver.findElement({ css: '[role="tablist"]' })
    await wheel(driver, strip, -20)
    await waitFor(() => wholeInStrip(driver, first), { what: 'the first tab scrolled into view by the wheel' })
    await waitFor(() => driver.executeScript('return document.querySelector(".tab-scroll").disabled'), {
      what: 'the left button disabled at the start',
    })

    // The buttons: right, then left back to the first tab, which is then chosen.
    const [left, right] = await driver.findElements({ css: '.tab-scroll' })
    await right.click()
    await waitFor(async () => (await stripScroll(driver)) > 0, { what: 'the strip to move right' })
    assert.equal(await wholeInStrip(driver, first), false)
    await waitFor(() => left.isEnabled(), { what: 'the left button enabled' })
    await left.click()
    await waitFor(() => wholeInStrip(driver, first), { what: 'the first tab back in view' })
    await driver.findElement({ css: `${first} [role="tab"]` }).click()
    await waitShown(driver, 'chapter-one.pdf')
    assert.equal(await wholeInStrip(driver, activeClose), true)

    // Going to the last tab by keys brings it, close button and all, into view.
    await driver.findElement({ css: '.tab.active [role="tab"]' }).sendKeys(Key.END)
    await waitShown(driver, 'chapter-five.pdf')
    await waitFor(() => wholeInStrip(driver, activeClose), { what: 'the last tab’s close button in view' })
  })
})

// Whether the engine shows a tooltip of its own for this user's reader: a
// mapped window of the tooltip type that belongs to the reader's process.
async function engineTooltipShown(user) {
  const env = { ...process.env, DISPLAY: await ensureDisplay() }
  const reader = await readerWindow(user)
  const listing = execFileSync('xwininfo', ['-root', '-children'], { env, encoding: 'utf8' })
  for (const [, id] of listing.matchAll(/^\s+(0x[0-9a-f]+)/gm)) {
    try {
      const properties = execFileSync('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE', '_NET_WM_PID'], {
        env,
        encoding: 'utf8',
      })
      if (!properties.includes('_NET_WM_WINDOW_TYPE_TOOLTIP') || !properties.includes(`= ${reader.pid}`)) continue
      if (execFileSync('xwininfo', ['-id', id], { env, encoding: 'utf8' }).includes('IsViewable')) return true
    } catch {
      // a window gone while it was looked at shows nothing
    }
  }
  return false
}

describe('tooltips', () => {
  it('show after a rest on a toolbar button, go when it is pressed, and the engine shows none of its own', async (t) => {
    const { user, driver } = await startWith(t, 'trace.pdf', 'latin-paper-tracemonkey.pdf')
    const zoomIn = await driver.findElement({ css: '[aria-label="放大"]' })
    await driver.actions().move({ origin: zoomIn }).perform()
    await waitFor(
      () =>
        driver.executeScript(
          'const tip = document.querySelector(".page-tooltip:popover-open"); return tip?.textContent',
        ),
      { what: 'the tooltip' },
    ).then((text) => assert.equal(text, '放大'))
    assert.equal(await engineTooltipShown(user), false)

    const zoomBefore = await textOf(driver, '.zoom-value')
    await driver.actions().press().release().perform()
    await waitFor(() => driver.executeScript('return !document.querySelector(".page-tooltip:popover-open")'), {
      what: 'the tooltip gone',
    })
    await waitFor(async () => (await textOf(driver, '.zoom-value')) !== zoomBefore, { what: 'the press to zoom' })
    assert.equal(await engineTooltipShown(user), false)
    // The button keeps its title once the pointer has gone.
    await driver
      .actions()
      .move({ origin: await driver.findElement({ css: '.status-page' }) })
      .perform()
    await waitFor(async () => (await zoomIn.getAttribute('title')) === '放大', { what: 'the title back' })
  })
})
