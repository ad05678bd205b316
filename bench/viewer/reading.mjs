// Benchmark of what reading costs in the program's own window, for comparing
// variants of the program in one run (VEXA_BENCH_PROGRAM_ENV, variants.mjs:
// the engine's settings, say). Run by hand after building the test build:
// `VEXA_BUILD_DIR=build-test node bench/viewer/reading.mjs`.
//
// Each run is a fresh program with a fresh user folder, launched through
// WebKitWebDriver under a virtual display with a corpus document on its
// command line. Scrolling: the longest corpus document of drawn music, at
// zoom 100 % and at 200 %, scrolled by SCROLL_STEP CSS pixels in each of
// SCROLL_FRAMES animation frames; measured in the page, the intervals between
// those frames (their median, 95th percentile and how many last longer than
// LONG_FRAME_MS), then the time from the last frame until the page in view is
// drawn and has its text. Heavy page: the corpus's photograph page, zoomed
// from 210 % to 200 %, the time from the click until it is drawn again at
// 200 %. The zoom is reached from the largest one down, in the toolbar's own
// steps. Printed: each run, then medians of VEXA_BENCH_RUNS runs (3) with
// their range, and each variant against the program as it is.
import { execFile } from 'node:child_process'
import { join } from 'node:path'
import { promisify } from 'node:util'
import { corpusDir, inPage, launchWithDriver, makeUser, readerBinary, stopDisplay } from '../../tests/e2e/rig.mjs'
import { alternatingRuns, median, spread } from './stats.mjs'
import { programVariants } from './variants.mjs'

const RUNS = Number(process.env.VEXA_BENCH_RUNS ?? 3)
const LONG_DOCUMENT = join(corpusDir, 'large-latin-notation-930p.pdf')
const HEAVY_PAGE = join(corpusDir, 'jpx-photo-01.pdf')
const SCROLL_FRAMES = 240
const SCROLL_STEP = 30
const LONG_FRAME_MS = 50
const programs = [{ label: 'ours', env: {} }, ...programVariants()]

// In the page: resolves once the page that the page field names is drawn at
// the zoom that the toolbar shows, with its text layer, and two more frames
// have been painted; with the moment it was seen drawn.
const WAIT_CURRENT_DRAWN = `
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  for (;;) {
    const field = document.querySelector('.page-field');
    const scale = Number.parseInt(document.querySelector('.zoom-value')?.textContent, 10) / 100;
    const box = field && document.querySelector('.pdf-page[data-page="' + field.value + '"]');
    const layer = box?.querySelector('.textLayer');
    const drawnAt = layer && Number(layer.style.getPropertyValue('--scale-factor'));
    if (!document.querySelector('.loading-overlay') && drawnAt && Math.abs(drawnAt - scale) < 0.001) {
      const seen = performance.now();
      await frame(); await frame();
      return seen;
    }
    await frame();
  }`

// In the page: clicks the zoom buttons up to the largest zoom, then down to
// `arguments[0]` percent.
const ZOOM_TO = `
  const [percent] = args;
  const shown = () => Number.parseInt(document.querySelector('.zoom-value').textContent, 10);
  const button = (label) => document.querySelector('[aria-label="' + label + '"]');
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  for (let last = 0; shown() !== last; ) { last = shown(); button('放大').click(); await frame(); }
  while (shown() > percent) { button('缩小').click(); await frame(); }
  if (shown() !== percent) throw new Error('zoom ' + shown() + '% instead of ' + percent + '%');`

const SCROLL = `
  const [frames, step] = args;
  const view = document.querySelector('.pages-viewport');
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  const intervals = [];
  let last = await frame();
  for (let index = 0; index < frames; index += 1) {
    view.scrollTop += step;
    const now = await frame();
    intervals.push(now - last);
    last = now;
  }
  return { intervals, ended: last };`

const percentile = (values, share) => [...values].sort((a, b) => a - b)[Math.ceil(share * values.length) - 1]

async function withProgram(program, file, use) {
  const user = makeUser()
  Object.assign(user.env, program.env)
  const reader = await launchWithDriver(user, [file], { binary: readerBinary })
  try {
    await inPage(reader.driver, WAIT_CURRENT_DRAWN)
    return await use(reader.driver)
  } finally {
    await reader.quit()
    user.remove()
  }
}

async function scrolling(driver, percent) {
  await inPage(driver, ZOOM_TO, percent)
  await inPage(driver, WAIT_CURRENT_DRAWN)
  const { intervals, ended } = await inPage(driver, SCROLL, SCROLL_FRAMES, SCROLL_STEP)
  const drawn = await inPage(driver, WAIT_CURRENT_DRAWN)
  return {
    median: median(intervals),
    p95: percentile(intervals, 0.95),
    long: intervals.filter((interval) => interval > LONG_FRAME_MS).length,
    drawnAfter: drawn - ended,
  }
}

async function heavyPage(driver) {
  await inPage(driver, ZOOM_TO, 210)
  await inPage(driver, WAIT_CURRENT_DRAWN)
  const clicked = await inPage(
    driver,
    `const at = performance.now(); document.querySelector('[aria-label="缩小"]').click(); return at;`,
  )
  return (await inPage(driver, WAIT_CURRENT_DRAWN)) - clicked
}

async function measure(program) {
  const scrolled = await withProgram(program, LONG_DOCUMENT, async (driver) => ({
    at100: await scrolling(driver, 100),
    at200: await scrolling(driver, 200),
  }))
  const heavy = await withProgram(program, HEAVY_PAGE, heavyPage)
  return {
    'scroll 100 %: median frame': scrolled.at100.median,
    'scroll 100 %: 95th percentile frame': scrolled.at100.p95,
    [`scroll 100 %: frames over ${LONG_FRAME_MS} ms`]: scrolled.at100.long,
    'scroll 100 %: page drawn after the last frame': scrolled.at100.drawnAfter,
    'scroll 200 %: median frame': scrolled.at200.median,
    'scroll 200 %: 95th percentile frame': scrolled.at200.p95,
    [`scroll 200 %: frames over ${LONG_FRAME_MS} ms`]: scrolled.at200.long,
    'scroll 200 %: page drawn after the last frame': scrolled.at200.drawnAfter,
    'photograph page drawn at 200 %': heavy,
  }
}

const figure = (key, value) => (key.includes('frames over') ? String(value) : `${value.toFixed(1)} ms`)

try {
  const { stdout: load } = await promisify(execFile)('uptime')
  console.log(`machine load at the start: ${load.trim()}`)
  const results = await alternatingRuns(programs, RUNS, measure, (result) =>
    Object.entries(result)
      .map(([key, value]) => `${key} ${figure(key, value)}`)
      .join(', '),
  )
  const { stdout: loadAfter } = await promisify(execFile)('uptime')
  console.log(`machine load at the end: ${loadAfter.trim()}`)
  console.log(`\nmedian of ${RUNS} runs (range); ratio against ours:`)
  for (const key of Object.keys(results.ours[0])) {
    console.log(`  ${key}`)
    const ours = median(results.ours.map((result) => result[key]))
    for (const program of programs) {
      const values = results[program.label].map((result) => result[key])
      const ratio = program.label === 'ours' || ours === 0 ? '' : `  ${(median(values) / ours).toFixed(2)}x`
      console.log(`    ${program.label.padEnd(40)} ${spread(values, (value) => figure(key, value))}${ratio}`)
    }
  }
} finally {
  stopDisplay()
}
