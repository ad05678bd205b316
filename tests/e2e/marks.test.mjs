// Personal marks in the real window: highlights made from a selection over
// the text layer (a DOM range, or a drag as a user makes it), drawn over the
// pages at every zoom and rotation and opened from the marks list; a bookmark
// that returns to its exact place; marks that outlive the program and follow
// the file when it is moved and renamed; and the notice for another version
// of a file with the same name.
import assert from 'node:assert/strict'
import { mkdirSync, renameSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, describe, it } from 'node:test'
import { Key, Origin } from 'selenium-webdriver'
import { makePdf } from '../../ui/viewer/test-support/makePdf.js'
import { inPage, resizeWindow, stopDisplay, waitFor } from './rig.mjs'
import { closeReader, launchLater, present, startWith, testUser, textOf, waitShown, waitText } from './window.mjs'

after(stopDisplay)

// Wide enough for the full toolbar.
const WIDE = { size: [1280, 900] }

const click = (driver, selector) => driver.findElement({ css: selector }).click()

async function goToPage(driver, page) {
  const field = await driver.findElement({ css: '.page-field' })
  // In one call, WebKitWebDriver would hold Ctrl down over the digits too.
  await field.sendKeys(Key.chord(Key.CONTROL, 'a'))
  await field.sendKeys(String(page), Key.ENTER)
  await waitFor(async () => (await textOf(driver, '.status-page'))?.startsWith(`第 ${page} 页，`), {
    what: `page ${page}`,
  })
}

// Zoom steps are 10 % from wherever the zoom stands; from the top of the
// range they land on whole tens.
function zoomTo(driver, percent) {
  return inPage(
    driver,
    `const [target] = args;
     const value = () => document.querySelector('.zoom-value').textContent.trim();
     const press = async (label) => {
       document.querySelector('button[aria-label="' + label + '"]').click();
       await new Promise((shown) => requestAnimationFrame(() => shown()));
     };
     for (let step = 0; step < 40 && value() !== '300%'; step += 1) await press('放大');
     for (let step = 0; step < 40 && value() !== target + '%'; step += 1) await press('缩小');
     if (value() !== target + '%') throw new Error('the zoom stands at ' + value());`,
    percent,
  )
}

// Scrolls the viewport so that its top edge lies `fraction` into the page's box.
const scrollInto = (driver, page, fraction) =>
  driver.executeScript(
    `const viewport = document.querySelector('.pages-viewport');
     const box = document.querySelector('.pdf-page[data-page="' + arguments[0] + '"]').getBoundingClientRect();
     viewport.scrollTop += box.top - viewport.getBoundingClientRect().top + box.height * arguments[1];`,
    page,
    fraction,
  )

// A text layer is built after its page has been drawn; until then the one
// of the former zoom stands.
const textLayerAt = (driver, page, scale) =>
  waitFor(
    () =>
      driver.executeScript(
        `const layer = document.querySelector('.pdf-page[data-page="' + arguments[0] + '"] .textLayer');
         return Boolean(layer?.querySelector('span')) && layer.style.getPropertyValue('--total-scale-factor') === arguments[1]`,
        page,
        String(scale),
      ),
    { what: `the text layer of page ${page} at ${scale}` },
  )

const textLayerShown = (driver, page) =>
  waitFor(() => present(driver, `.pdf-page[data-page="${page}"] .textLayer span`), {
    what: `the text layer of page ${page}`,
  })

// Selects, as a DOM range over the text layer, from the first `fromWord` on
// page `fromPage` to the end of the first `toWord` on page `toPage`, and
// waits until the selection bar stands. Returns the selected text.
async function selectWords(driver, [fromPage, fromWord], [toPage, toWord]) {
  const selected = await driver.executeScript(
    `const [fromPage, fromWord, toPage, toWord] = arguments;
     const find = (page, word) => {
       const layer = document.querySelector('.pdf-page[data-page="' + page + '"] .textLayer');
       const walker = document.createTreeWalker(layer, NodeFilter.SHOW_TEXT);
       for (let node = walker.nextNode(); node; node = walker.nextNode()) {
         const at = node.data.indexOf(word);
         if (at >= 0) return [node, at];
       }
       throw new Error(word + ' is not on page ' + page);
     };
     const [start, startAt] = find(fromPage, fromWord);
     const [end, endAt] = find(toPage, toWord);
     getSelection().setBaseAndExtent(start, startAt, end, endAt + toWord.length);
     return getSelection().toString();`,
    fromPage,
    fromWord,
    toPage,
    toWord,
  )
  await waitFor(() => present(driver, '.selection-bar'), { what: 'the selection bar' })
  return selected
}

// The document's stored marks (one document per user here).
const storedMarks = (driver) =>
  driver.executeScript(`
    const key = Object.keys(localStorage).find((name) => name.startsWith('vexa-marks-v1/'));
    return key ? JSON.parse(localStorage.getItem(key)) : null`)

// The screen boxes of the drawn rectangles of a mark on a page, and of the viewport's visible part.
const drawnBoxes = (driver, page, id) =>
  driver.executeScript(
    `const viewport = document.querySelector('.pages-viewport');
     const view = viewport.getBoundingClientRect();
     const selector = '.pdf-page[data-page="' + arguments[0] + '"] .personal-overlay i[data-mark-id="' + arguments[1] + '"]';
     return {
       rects: [...document.querySelectorAll(selector)].map((box) => box.getBoundingClientRect().toJSON()),
       view: { left: view.left, top: view.top, right: view.left + viewport.clientWidth, bottom: view.top + viewport.clientHeight },
     }`,
    page,
    id,
  )

const inside = (inner, outer) =>
  inner.left >= outer.left - 0.5 &&
  inner.right <= outer.right + 0.5 &&
  inner.top >= outer.top - 0.5 &&
  inner.bottom <= outer.bottom + 0.5

// Where the view stands: the current page, how far the viewport's top lies
// inside it, its height and the zoom.
const viewPlace = (driver) =>
  driver.executeScript(`
    const viewport = document.querySelector('.pages-viewport');
    const page = Number(document.querySelector('.page-field').value);
    const box = document.querySelector('.pdf-page[data-page="' + page + '"]').getBoundingClientRect();
    return {
      page,
      offsetPixels: viewport.getBoundingClientRect().top - box.top,
      height: box.height,
      zoom: document.querySelector('.zoom-value').textContent.trim(),
    }`)

// Makes a bookmark of the current place under its proposed name; the marks
// list must be open.
async function bookmarkHere(driver) {
  await click(driver, '.marks-bookmark')
  await waitFor(() => driver.executeScript('return document.activeElement?.matches(".mark-editor input")'), {
    what: 'the focus in the bookmark name',
  })
  const name = await driver.executeScript('return document.activeElement.value')
  await click(driver, '.mark-save')
  await waitFor(async () => !(await present(driver, '.mark-editor')), { what: 'the bookmark saved' })
  return name
}

const notice = (driver) => textOf(driver, '.other-version-notice span')

describe('highlights in the reader window', () => {
  it('makes a highlight over pages 3 and 4 of two parts, which opens at page 3 with its first rectangle in view', async (t) => {
    const { driver } = await startWith(t, 'eight.pdf', makePdf({ pages: 8 }), WIDE)
    await goToPage(driver, 3)
    await scrollInto(driver, 3, 0.6)
    await textLayerShown(driver, 3)
    await textLayerShown(driver, 4)
    const selected = await selectWords(driver, [3, 'Page'], [4, 'Page'])
    assert.match(selected, /^Page 3\s+Page$/)
    await click(driver, '.selection-highlight')
    await waitFor(async () => (await storedMarks(driver))?.length === 1, { what: 'the highlight stored' })
    const [mark] = await storedMarks(driver)
    assert.equal(mark.kind, 'highlight')
    assert.equal(mark.page, 3)
    assert.deepEqual(mark.parts.map((part) => [part.page, part.rects.length]), [[3, 1], [4, 1]])
    assert.match(mark.quote, /^Page 3\s+Page$/)
    assert.equal(await present(driver, '.selection-bar'), false)
    assert.equal(await driver.executeScript('return getSelection().isCollapsed'), true)
    for (const page of [3, 4]) {
      await waitFor(async () => (await drawnBoxes(driver, page, mark.id)).rects.length === 1, {
        what: `the highlight drawn on page ${page}`,
      })
    }

    // Far from the words: zoomed in, scrolled to the right edge, on page 1.
    await zoomTo(driver, 250)
    await goToPage(driver, 1)
    await driver.executeScript(`
      const viewport = document.querySelector('.pages-viewport');
      viewport.scrollLeft = viewport.scrollWidth;`)
    await waitFor(
      () => driver.executeScript('return document.querySelector(".pdf-page[data-page=\\"3\\"] .page-surface") === null'),
      { what: 'page 3 released' },
    )
    assert.equal(await textOf(driver, '.mark-entry .mark-page'), '第 3 页')
    await click(driver, '.mark-open')
    await waitText(driver, '.status-page', '第 3 页，共 8 页')
    const shown = await waitFor(
      async () => {
        const boxes = await drawnBoxes(driver, 3, mark.id)
        return boxes.rects.length === 1 && inside(boxes.rects[0], boxes.view) && boxes
      },
      { what: 'the first rectangle in view' },
    )
    assert.ok(shown.rects[0].width > 0 && shown.rects[0].height > 0)
    await waitText(driver, '.status-page', '第 3 页，共 8 页')
  })

  it('covers the same words at 250 % and 90° as when it was made at 100 % and 0°', async (t) => {
    const { driver } = await startWith(t, 'bitcoin.pdf', 'latin-paper-bitcoin.pdf', WIDE)
    await zoomTo(driver, 100)
    await textLayerAt(driver, 1, 1)
    const words = 'Peer-to-Peer'
    assert.equal(await selectWords(driver, [1, words], [1, words]), words)
    await click(driver, '.selection-highlight')
    await waitFor(async () => (await storedMarks(driver))?.length === 1, { what: 'the highlight stored' })
    const [mark] = await storedMarks(driver)
    assert.equal(mark.quote, words)

    // The drawn rectangle and the words' own box in the text layer as the
    // view stands; both are made again when the view is zoomed or turned.
    const compare = () =>
      driver.executeScript(
        `const [id, words] = arguments;
         const layer = document.querySelector('.pdf-page[data-page="1"] .textLayer');
         const walker = document.createTreeWalker(layer, NodeFilter.SHOW_TEXT);
         let node = walker.nextNode();
         while (node && !node.data.includes(words)) node = walker.nextNode();
         const drawn = document.querySelector('.personal-overlay i[data-mark-id="' + id + '"]');
         if (!node || !drawn) return null;
         const range = document.createRange();
         range.setStart(node, node.data.indexOf(words));
         range.setEnd(node, node.data.indexOf(words) + words.length);
         const box = document.querySelector('.pdf-page[data-page="1"]').getBoundingClientRect();
         return {
           words: range.getBoundingClientRect().toJSON(),
           drawn: drawn.getBoundingClientRect().toJSON(),
           scale: layer.style.getPropertyValue('--total-scale-factor'),
           landscape: box.width > box.height,
         }`,
        mark.id,
        words,
      )
    // The same words: both ends within a third of a character of the words'
    // own (the text layer spaces its glyphs a little differently at each
    // zoom), and the sides across the line within 3 px.
    const covers = (seen, turned) => {
      const [along, across] = turned
        ? [['top', 'bottom'], ['left', 'right']]
        : [['left', 'right'], ['top', 'bottom']]
      const character = (turned ? seen.words.height : seen.words.width) / words.length
      const off = (side) => Math.abs(seen.drawn[side] - seen.words[side])
      return along.every((side) => off(side) <= character / 3) && across.every((side) => off(side) <= 3)
    }
    const made = await waitFor(compare, { what: 'the highlight drawn' })
    assert.ok(covers(made, false), JSON.stringify(made))
    assert.ok(made.drawn.width > made.drawn.height)

    await zoomTo(driver, 250)
    await click(driver, 'button[aria-label="顺时针旋转"]')
    let turned
    await waitFor(
      async () => {
        turned = await compare()
        return turned?.scale === '2.5' && turned.landscape && turned.drawn.height > turned.drawn.width
      },
      { what: 'the page drawn at 250 % and 90°' },
    ).catch(() => {})
    assert.ok(turned && covers(turned, true), JSON.stringify(turned))
    assert.ok(turned.drawn.height > 2.5 * made.drawn.width - 4, JSON.stringify({ made, turned }))
  })
})

describe('bookmarks in the reader window', () => {
  it('returns a bookmark made in the middle of page 7 at 150 % to that place, and keeps the zoom of the moment', async (t) => {
    const { driver } = await startWith(t, 'trace.pdf', 'latin-paper-tracemonkey.pdf', WIDE)
    await zoomTo(driver, 150)
    await click(driver, '.status-marks')
    await waitFor(() => present(driver, '.marks-list'), { what: 'the marks list' })
    await goToPage(driver, 7)
    await scrollInto(driver, 7, 0.5)
    const made = await waitFor(
      async () => {
        const place = await viewPlace(driver)
        return place.page === 7 && place.offsetPixels > 0 && place
      },
      { what: 'the middle of page 7' },
    )
    assert.equal(made.zoom, '150%')
    assert.equal(await bookmarkHere(driver), '第 7 页')
    assert.equal(await textOf(driver, '.mark-entry .mark-title'), '第 7 页')

    await goToPage(driver, 1)
    await click(driver, '.mark-open')
    const samePlace = (place) => place.page === 7 && Math.abs(place.offsetPixels - made.offsetPixels) < 1.5
    let back
    await waitFor(async () => samePlace((back = await viewPlace(driver)))).catch(() => {})
    assert.ok(samePlace(back), `made ${JSON.stringify(made)}, opened ${JSON.stringify(back)}`)
    assert.equal(back.zoom, '150%')

    // At another zoom the same place in the page, and the zoom stays.
    await zoomTo(driver, 120)
    await goToPage(driver, 1)
    await click(driver, '.mark-open')
    const fraction = made.offsetPixels / made.height
    const sameShare = (place) => place.page === 7 && Math.abs(place.offsetPixels / place.height - fraction) < 0.005
    await waitFor(async () => sameShare((back = await viewPlace(driver)))).catch(() => {})
    assert.ok(sameShare(back), `made ${JSON.stringify(made)}, opened ${JSON.stringify(back)}`)
    assert.equal(back.zoom, '120%')
  })
})

describe('marks kept on this machine', () => {
  it('outlive closing the program, and follow the file when it is moved and renamed', async (t) => {
    const { user, launch, path, reader, driver } = await startWith(t, 'bitcoin.pdf', 'latin-paper-bitcoin.pdf', WIDE)
    // As a user selects: a drag across the title.
    const title = await driver.executeScript(`
      const span = [...document.querySelectorAll('.pdf-page[data-page="1"] .textLayer span')]
        .find((run) => run.textContent.includes('Bitcoin'));
      const { left, top, width, height } = span.getBoundingClientRect();
      return { left, top, width, height }`)
    const y = Math.round(title.top + title.height / 2)
    await driver
      .actions()
      .move({ x: Math.round(title.left + 2), y, origin: Origin.VIEWPORT })
      .press()
      .move({ x: Math.round(title.left + title.width - 2), y, origin: Origin.VIEWPORT, duration: 200 })
      .release()
      .perform()
    await waitFor(() => present(driver, '.selection-bar'), { what: 'the selection bar' })
    await click(driver, '.selection-highlight')
    await waitFor(() => present(driver, '.marks-list .mark-entry'), { what: 'the highlight listed' })
    assert.equal(await bookmarkHere(driver), '第 1 页')
    const entries = (session) =>
      session.executeScript(
        `return [...document.querySelectorAll('.mark-entry')].map((entry) => entry.className + ' ' + entry.querySelector('.mark-title').textContent.trim())`,
      )
    const made = await entries(driver)
    assert.equal(made.length, 2)
    assert.match(made[0], /^mark-entry highlight .*Peer-to-Peer Electronic Cash/)
    assert.equal(made[1], 'mark-entry bookmark 第 1 页')
    const [highlight] = await storedMarks(driver)

    // Closed as a user closes it, then the file moved to another folder under another name.
    await closeReader(user, reader)
    mkdirSync(join(user.files, 'moved'))
    const moved = join(user.files, 'moved', 'whitepaper.pdf')
    renameSync(path, moved)
    const later = await launch([moved])
    await waitShown(later.driver, 'whitepaper.pdf')
    await waitFor(async () => (await drawnBoxes(later.driver, 1, highlight.id)).rects.length > 0, {
      what: 'the highlight drawn over the moved file',
    })
    await click(later.driver, '.status-marks')
    await waitFor(() => present(later.driver, '.mark-entry'), { what: 'the marks listed' })
    assert.deepEqual(await entries(later.driver), made)
    assert.equal(await present(later.driver, '.other-version-notice'), false)
  })

  it('shows the other-version notice for two different files both named «Report.pdf», in each of them', async (t) => {
    const { user, launch } = testUser(t)
    mkdirSync(join(user.files, 'first'))
    mkdirSync(join(user.files, 'second'))
    const first = join(user.files, 'first', 'Report.pdf')
    const second = join(user.files, 'second', 'Report.pdf')
    writeFileSync(first, makePdf({ pages: 1, text: 'The first version' }))
    writeFileSync(second, makePdf({ pages: 2, text: 'The second version' }))
    const { driver } = await launch([first])
    await resizeWindow(driver, 1280, 900)
    await waitShown(driver, 'Report.pdf')
    assert.equal(await present(driver, '.other-version-notice'), false)
    await click(driver, '.status-marks')
    await bookmarkHere(driver)

    await launchLater(user, [second])
    await waitText(driver, '.status-page', '第 1 页，共 2 页')
    // Without marks of its own as well as with them.
    await waitText(driver, '.other-version-notice span', '另一个同名版本存有个人标记，请核对当前文档。')
    await click(driver, '.status-marks')
    await bookmarkHere(driver)
    assert.equal(await textOf(driver, '.other-version-notice button'), '知道了')

    await driver.executeScript('document.querySelectorAll(\'[role="tab"]\')[0].click()')
    await waitText(driver, '.status-page', '第 1 页，共 1 页')
    await waitFor(async () => (await notice(driver)) === '另一个同名版本存有个人标记，请核对当前文档。', {
      what: 'the notice over the first version',
    })
    await click(driver, '.other-version-notice button')
    await waitFor(async () => !(await present(driver, '.other-version-notice')), { what: 'the notice dismissed' })
    const index = await driver.executeScript('return JSON.parse(localStorage.getItem("vexa-marked-name/report.pdf"))')
    assert.equal(index.length, 2)
  })
})
