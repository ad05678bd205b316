// Benchmark of opening the settings dialog in the program's own window: the
// first open after start against a later open of the same program, in one
// run. Run by hand after building the test build:
// `VEXA_BUILD_DIR=build-test node bench/viewer/settings_open.mjs`.
//
// Each run is a fresh program with a fresh user folder, launched through
// WebKitWebDriver under a virtual display, with an update check that
// succeeded an hour ago in its stored state (as a user's program has; the
// dialog then shows its date), given a corpus document by a later launch. Once the
// document's first page is drawn and the program has rested, the settings button is clicked with the pointer, the dialog is
// closed with Escape, and it is opened again. Measured in the page, from the
// click's event time: the moment the dialog stands in the page (the click's
// own script), and the moment the frame that shows it has been painted (the
// task that follows the animation frame in which it first stands there).
// Printed: each run, then medians of VEXA_BENCH_RUNS runs (5) with their
// range, and the ratio first open / later open. VEXA_BENCH_BASELINE names
// another build folder whose program runs in the same turns as a second
// column (the program before a change, say).
import { join, resolve } from 'node:path'
import { Key } from 'selenium-webdriver'
import {
  corpusDir,
  inPage,
  launchWithDriver,
  makeUser,
  readerBinary,
  sleep,
  stopDisplay,
} from '../../tests/e2e/rig.mjs'
import { launchLater, reloadWithStored } from '../../tests/e2e/window.mjs'
import { alternatingRuns, median, spread } from './stats.mjs'

const RUNS = Number(process.env.VEXA_BENCH_RUNS ?? 5)
const FILE = join(corpusDir, 'large-cjk-ja-pldoc-270p.pdf')
// How long the program rests after its first page before the first click, so
// that start-up work does not count for the dialog.
const REST_MS = 2000
const programs = [
  { label: 'ours', binary: readerBinary },
  ...(process.env.VEXA_BENCH_BASELINE
    ? [{ label: 'baseline', binary: join(resolve(process.env.VEXA_BENCH_BASELINE), 'vexa-pdf-reader') }]
    : []),
]

// Installed before each click: resolves with the click's event time, the
// moment the dialog stood open in the page and the moment after the frame
// that first shows it was painted.
const WATCH_OPENING = `
  const seen = new Promise((done) => {
    const check = () => {
      if (document.querySelector('dialog.settings-dialog')?.open) {
        observer.disconnect();
        done(performance.now());
      }
    };
    const observer = new MutationObserver(check);
    observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['open'] });
  });
  const clicked = new Promise((done) =>
    window.addEventListener('click', (event) => done(event.timeStamp), { capture: true, once: true }));
  window.__opening = Promise.all([clicked, seen]).then(async ([click, standing]) => {
    const painted = await new Promise((done) =>
      requestAnimationFrame(() => setTimeout(() => done(performance.now()), 0)));
    return { standing: standing - click, painted: painted - click };
  });
  return true;`

const SETTINGS_BUTTON = '.app-bar .app-buttons .icon-button:last-child'

async function openOnce(driver) {
  await inPage(driver, WATCH_OPENING)
  const button = await driver.findElement({ css: SETTINGS_BUTTON })
  await driver.actions().move({ origin: button }).click().perform()
  const timing = await inPage(driver, 'return window.__opening')
  await driver.actions().sendKeys(Key.ESCAPE).perform()
  await inPage(
    driver,
    `while (document.querySelector('dialog.settings-dialog')) await new Promise((done) => requestAnimationFrame(done));`,
  )
  return timing
}

async function measure(program) {
  const user = makeUser()
  const reader = await launchWithDriver(user, [], { binary: program.binary })
  try {
    const checked = Date.now() - 3600000
    await reloadWithStored(reader.driver, {
      'vexa-software-updates': JSON.stringify({
        installed: '1.0.1',
        period: 7,
        checkedAt: checked,
        attemptedAt: checked,
        available: null,
      }),
    })
    await launchLater(user, [FILE])
    await inPage(
      reader.driver,
      `while (!performance.getEntriesByName('vexa:page-drawn').length || document.querySelector('.loading-overlay'))
         await new Promise((done) => requestAnimationFrame(done));`,
    )
    await sleep(REST_MS)
    const first = await openOnce(reader.driver)
    await sleep(REST_MS)
    const later = await openOnce(reader.driver)
    return { first, later }
  } finally {
    await reader.quit()
    user.remove()
  }
}

const ms = (value) => `${Math.round(value)} ms`

try {
  const results = await alternatingRuns(
    programs,
    RUNS,
    measure,
    (result) =>
      `first open ${ms(result.first.painted)} painted (${ms(result.first.standing)} in the page), ` +
      `later open ${ms(result.later.painted)} painted (${ms(result.later.standing)} in the page)`,
  )
  console.log(`\nclick to settings dialog painted, ${FILE.split('/').pop()} open, median of ${RUNS} runs (range):`)
  for (const program of programs) {
    const column = (open, key) => results[program.label].map((result) => result[open][key])
    const first = median(column('first', 'painted'))
    const later = median(column('later', 'painted'))
    console.log(`  ${program.label}:`)
    console.log(
      `    first open   ${spread(column('first', 'painted'), ms)}; in the page ${spread(column('first', 'standing'), ms)}`,
    )
    console.log(
      `    later open   ${spread(column('later', 'painted'), ms)}; in the page ${spread(column('later', 'standing'), ms)}`,
    )
    console.log(`    first / later ${(first / later).toFixed(2)}x (goal: the first open within a frame of a later one)`)
  }
  if (programs.length > 1) {
    const firstOf = (label) => median(results[label].map((result) => result.first.painted))
    console.log(`  first open, ours / baseline: ${(firstOf('ours') / firstOf('baseline')).toFixed(2)}x`)
  }
} finally {
  stopDisplay()
}
