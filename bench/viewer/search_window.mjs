// Benchmark of the memory that the reader's whole-document search takes in the
// program's own window, where the host's settings for the engine apply (the
// search benchmark's WebKitGTK rows run in Debian's MiniBrowser, which has
// none of them). Run by hand after building the test build:
// `VEXA_BUILD_DIR=build-test node bench/viewer/search_window.mjs`.
//
// Each run is a fresh program with a fresh user folder, launched through
// WebKitWebDriver under a virtual display with the generated 25,000-page file
// of the search benchmark on its command line. Once its first page is drawn
// and the engine is quiet, the memory of the program (the host's process and
// WebKit's processes below it, counted as memory.mjs counts them) is taken;
// then Ctrl+F, the word typed into the field, and the memory is sampled every
// SAMPLE_MS ms until the search bar names the first of its hits. Printed: each
// run, then medians of VEXA_BENCH_RUNS runs (3) with their range: the figure
// before, the peak during the search, their ratio against its goal, and the
// time from Ctrl+F until the first hit is named. VEXA_BENCH_BASELINE names
// another build folder whose program runs in the same turns as a second
// column, and VEXA_BENCH_PROGRAM_ENV runs variants of the program with
// environment variables of their own (variants.mjs).
import { execFile } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { promisify } from 'node:util'
import { Key } from 'selenium-webdriver'
import { inPage, launchWithDriver, makeUser, processesOf, readerBinary, stopDisplay } from '../../tests/e2e/rig.mjs'
import { isWebKitProcess } from './engines.mjs'
import { GENERATED_HITS, GENERATED_PAGES, GENERATED_WORD, generatedFile } from './generated.mjs'
import { memorySampler } from './memory.mjs'
import { engineProcesses, quietProcesses } from './processes.mjs'
import { alternatingRuns, median, mib, spread, times } from './stats.mjs'
import { programVariants } from './variants.mjs'

const RUNS = Number(process.env.VEXA_BENCH_RUNS ?? 3)
const SAMPLE_MS = 50
// The list of processes and their shared parts, costly to read.
const SLOW_SAMPLE_MS = 2000
// As in the search benchmark: the search starts from a quiet engine.
const QUIET = { share: 0.05, windowMs: 2000, capMs: 30000 }
const GOAL = 1.2
// What the search bar says once the search has found its hits and gone to
// the first.
const FOUND = `第 1 / ${GENERATED_HITS.length} 处`
const programs = [
  { label: 'ours', binary: readerBinary },
  ...(process.env.VEXA_BENCH_BASELINE
    ? [{ label: 'baseline', binary: join(resolve(process.env.VEXA_BENCH_BASELINE), 'vexa-pdf-reader') }]
    : []),
  ...programVariants().map((variant) => ({ ...variant, binary: readerBinary })),
]

// In the page: waits until the first page has been drawn.
const WAIT_FIRST_DRAWN = `
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  for (;;) {
    const canvas = document.querySelector('.pdf-page[data-page="1"] canvas');
    if (!document.querySelector('.loading-overlay') && canvas && canvas.width > 0) {
      await frame(); await frame();
      return true;
    }
    await frame();
  }`

// In the page: waits until the search field has the focus that Ctrl+F gives it.
const WAIT_FIELD_FOCUSED = `
  while (!document.activeElement?.classList.contains('search-field'))
    await new Promise((done) => requestAnimationFrame(done));`

// In the page: waits until the search bar says `arguments[0]`, and gives back
// the moment it did.
const WAIT_FOUND = `
  const [found] = args;
  for (;;) {
    if (document.querySelector('.search-status')?.textContent.trim() === found) return performance.now();
    await new Promise((done) => requestAnimationFrame(done));
  }`

async function measure(program, file) {
  const user = makeUser()
  Object.assign(user.env, program.env)
  const reader = await launchWithDriver(user, [file], { binary: program.binary })
  const { driver } = reader
  const pids = () => {
    const host = Number(processesOf(program.binary, user)[0] ?? 0)
    return host ? [host, ...engineProcesses(host, isWebKitProcess)] : []
  }
  const memory = memorySampler(pids, { interval: SAMPLE_MS, slowInterval: SLOW_SAMPLE_MS })
  try {
    await inPage(driver, WAIT_FIRST_DRAWN)
    const settled = await quietProcesses(pids(), QUIET)
    const before = memory.now()
    memory.reset()
    const started = await driver.executeScript('return performance.now()')
    await driver.actions().keyDown(Key.CONTROL).sendKeys('f').keyUp(Key.CONTROL).perform()
    await inPage(driver, WAIT_FIELD_FOCUSED)
    await driver.switchTo().activeElement().sendKeys(GENERATED_WORD)
    const ended = await inPage(driver, WAIT_FOUND, FOUND)
    return { before, peak: Math.max(memory.peak(), memory.now()), ms: ended - started, settled }
  } finally {
    memory.stop()
    await reader.quit()
    user.remove()
  }
}

const seconds = (ms) => `${(ms / 1000).toFixed(1)} s`

const work = mkdtempSync(join(tmpdir(), 'search-window-bench-'))
try {
  const { stdout: load } = await promisify(execFile)('uptime')
  console.log(`machine load at the start: ${load.trim()}`)
  const file = generatedFile(work, GENERATED_PAGES)
  const results = await alternatingRuns(
    programs,
    RUNS,
    (program) => measure(program, file),
    (result) =>
      `before ${mib(result.before)} (engine ${result.settled.quiet ? 'quiet' : 'still busy'} after ${seconds(result.settled.waitedMs)}), ` +
      `peak ${mib(result.peak)}, ${times(result.peak / result.before)}, Ctrl+F to first hit ${seconds(result.ms)}`,
  )
  console.log(
    `\nmemory of the program searching the ${GENERATED_PAGES.toLocaleString('en')}-page file for "${GENERATED_WORD}"; median of ${RUNS} runs (range):`,
  )
  for (const program of programs) {
    const column = (key) => results[program.label].map((result) => result[key])
    console.log(`  ${program.label}:`)
    console.log(`    before the search   ${spread(column('before'), mib)}`)
    console.log(`    peak during it      ${spread(column('peak'), mib)}`)
    console.log(
      `    peak / before       ${spread(
        results[program.label].map((result) => result.peak / result.before),
        times,
      )} (goal <= ${times(GOAL)})`,
    )
    console.log(`    Ctrl+F to first hit ${spread(column('ms'), seconds)}`)
  }
  const peak = (label) => median(results[label].map((result) => result.peak))
  for (const other of programs.slice(1))
    console.log(`  peak during the search, ours / ${other.label}: ${times(peak('ours') / peak(other.label))}`)
} finally {
  stopDisplay()
  rmSync(work, { recursive: true, force: true })
}
