// The reader in the real window: a command-line file drawn with selectable
// text, and the place being read kept across a restart.
import assert from 'node:assert/strict'
import { after, describe, it } from 'node:test'
import { Key, Origin } from 'selenium-webdriver'
import { stopDisplay, waitFor } from './rig.mjs'
import { startWith, waitShown } from './window.mjs'

after(stopDisplay)

// Where the view stands, read from what is drawn: the page at the top of the
// viewport, how far into it, the page's drawn width, the layout.
function viewPlace(driver) {
  return driver.executeScript(`
    const viewport = document.querySelector('.pages-viewport');
    const page = Number(document.querySelector('.page-field').value);
    const box = document.querySelector('.pdf-page[data-page="' + page + '"]').getBoundingClientRect();
    return {
      page,
      offsetPixels: viewport.getBoundingClientRect().top - box.top,
      width: box.width,
      layout: document.querySelector('select[aria-label="阅读布局"]').value,
      zoom: document.querySelector('.zoom-value').textContent.trim(),
    }`)
}

describe('the reader window', () => {
  it('draws a PDF named on the command line, with text that can be selected', async (t) => {
    const { driver } = await startWith(t, 'bitcoin.pdf', 'latin-paper-bitcoin.pdf')

    const ink = await driver.executeScript(`
      const canvas = document.querySelector('.pdf-page[data-page="1"] canvas');
      const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      let paper = 0, dark = 0;
      for (let i = 0; i < data.length; i += 4) {
        const light = (data[i] + data[i + 1] + data[i + 2]) / 3;
        if (data[i + 3] === 255 && light > 240) paper += 1;
        if (data[i + 3] === 255 && light < 100) dark += 1;
      }
      return { paper: paper / (data.length / 4), dark: dark / (data.length / 4) }`)
    assert.ok(ink.paper > 0.5, `paper share ${ink.paper}`)
    assert.ok(ink.dark > 0.002, `ink share ${ink.dark}`)

    const title = await driver.executeScript(`
      const spans = [...document.querySelectorAll('.pdf-page[data-page="1"] .textLayer span')];
      const title = spans.find((span) => span.textContent.includes('Bitcoin'));
      const range = document.createRange();
      range.selectNodeContents(title);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      const { left, top, width, height } = title.getBoundingClientRect();
      return { selected: getSelection().toString(), text: title.textContent, left, top, width, height }`)
    assert.match(title.text, /^Bitcoin: A Peer-to-Peer Electronic Cash System/)
    assert.equal(title.selected, title.text)

    // As a user selects: a drag across the line, which only reaches the text
    // when the text layer lies above the drawing and takes the pointer.
    await driver.executeScript('getSelection().removeAllRanges()')
    const y = Math.round(title.top + title.height / 2)
    await driver.actions()
      .move({ x: Math.round(title.left + 2), y, origin: Origin.VIEWPORT })
      .press()
      .move({ x: Math.round(title.left + title.width - 2), y, origin: Origin.VIEWPORT, duration: 200 })
      .release()
      .perform()
    assert.match(await driver.executeScript('return getSelection().toString()'), /Peer-to-Peer Electronic Cash/)
  })

  it('reopens a file after a restart at the same place, zoom and layout', async (t) => {
    const { path, reader, driver, restart } = await startWith(t, 'trace.pdf', 'latin-paper-tracemonkey.pdf')
    await driver.executeScript(`
      const layout = document.querySelector('select[aria-label="阅读布局"]');
      layout.value = 'double';
      layout.dispatchEvent(new Event('change'));`)
    const zoomIn = await driver.findElement({ css: 'button[aria-label="放大"]' })
    await zoomIn.click()
    await zoomIn.click()
    const field = await driver.findElement({ css: '.page-field' })
    // In one call, WebKitWebDriver would hold Ctrl down over the digit too.
    await field.sendKeys(Key.chord(Key.CONTROL, 'a'))
    await field.sendKeys('7', Key.ENTER)
    await waitShown(driver, 'trace.pdf')
    // Somewhere inside the page, not at its top edge.
    await driver.executeScript(`
      const viewport = document.querySelector('.pages-viewport');
      const box = document.querySelector('.pdf-page[data-page="7"]').getBoundingClientRect();
      viewport.scrollTop += box.top - viewport.getBoundingClientRect().top + box.height * 0.37;`)
    const before = await waitFor(async () => {
      const place = await viewPlace(driver)
      return place.page === 7 && place.offsetPixels > 0 && place
    }, { what: 'page 7 followed' })
    assert.equal(before.layout, 'double')

    const restarted = await restart(reader, [path])
    await waitShown(restarted.driver, 'trace.pdf')
    // The view settles on its place once the pages it needs are read.
    const samePlace = (place) => Math.abs(place.offsetPixels - before.offsetPixels) < 1.5
      && JSON.stringify({ ...place, offsetPixels: 0 }) === JSON.stringify({ ...before, offsetPixels: 0 })
    let placeAfter
    await waitFor(async () => samePlace(placeAfter = await viewPlace(restarted.driver)))
      .catch(() => {})
    assert.ok(samePlace(placeAfter), `before ${JSON.stringify(before)}, after ${JSON.stringify(placeAfter)}`)
  })

  it('keeps the last page current after going to it, though its top never reaches the top of the view', async (t) => {
    const { driver } = await startWith(t, 'trace.pdf', 'latin-paper-tracemonkey.pdf')
    // Small enough that the last pages share the view.
    const zoomOut = await driver.findElement({ css: 'button[aria-label="缩小"]' })
    for (let step = 0; step < 4; step += 1) await zoomOut.click()
    const field = await driver.findElement({ css: '.page-field' })
    await field.sendKeys(Key.chord(Key.CONTROL, 'a'))
    await field.sendKeys('14', Key.ENTER)
    // Two frames after the view comes to rest, tracking has run.
    const settled = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const viewport = document.querySelector('.pages-viewport');
      let last = -1;
      const look = () => {
        if (viewport.scrollTop === last && viewport.scrollTop > 0)
          requestAnimationFrame(() => requestAnimationFrame(() => done(document.querySelector('.page-field').value)));
        else {
          last = viewport.scrollTop;
          requestAnimationFrame(look);
        }
      };
      look();`)
    assert.equal(settled, '14')
  })

  // An overlay scrollbar takes no room and fades in and out, each frame of
  // its fade redrawing the whole window; a classic one takes its width from
  // the pages' view and stays still.
  it('gives the pages a classic scrollbar, one that takes room beside them', async (t) => {
    const { driver } = await startWith(t, 'trace.pdf', 'latin-paper-tracemonkey.pdf')
    const room = await driver.executeScript(`
      const viewport = document.querySelector('.pages-viewport');
      return viewport.offsetWidth - viewport.clientWidth`)
    assert.ok(room > 0, `the scrollbar takes ${room} px`)
  })
})
