// Benchmark of the memory that the program gives back when its tabs close, in
// its own window, in one run. Run by hand after building the test build:
// `VEXA_BUILD_DIR=build-test node bench/viewer/tab_memory.mjs`.
//
// Each run is a fresh program with a fresh user folder, launched through
// WebKitWebDriver under a virtual display with no document. Its memory (the
// host's process and WebKit's processes below it, counted as memory.mjs
// counts them) is taken at rest on the home screen; then four large corpus
// documents are opened by a later launch, as from a file manager, and each
// tab is read a little (its first pages, then a few screens further down,
// every one drawn); memory is taken again; then every tab is closed with its
// close button, and memory is taken once more. Each figure at rest is taken
// when it has stopped falling: the lowest figure of the last SETTLE_MS ms
// (sampled every SAMPLE_MS ms) is no lower than the lowest one before it, by
// SETTLE_SLACK. Printed: each run, then medians of VEXA_BENCH_RUNS runs (3)
// with their range, the ratio after closing / before the first document
// against its goal, and how the resident memory of the program's processes
// changed from before the first document, by the allocator or file that
// holds it (mappings.mjs; a file counts in each process that maps it).
// VEXA_BENCH_BASELINE names another build folder whose program runs in the
// same turns as a second column (the program before a change, say), and
// VEXA_BENCH_PROGRAM_ENV runs variants of the program with environment
// variables of their own, a column each (variants.mjs).
import { execFile } from 'node:child_process'
import { basename, join, resolve } from 'node:path'
import { promisify } from 'node:util'
import {
  corpusDir,
  inPage,
  launchWithDriver,
  makeUser,
  processesOf,
  readerBinary,
  sleep,
  stopDisplay,
} from '../../tests/e2e/rig.mjs'
import { launchLater } from '../../tests/e2e/window.mjs'
import { isWebKitProcess } from './engines.mjs'
import { KINDS, residentByKindOf } from './mappings.mjs'
import { memorySampler } from './memory.mjs'
import { engineProcesses } from './processes.mjs'
import { alternatingRuns, median, mib, spread, times } from './stats.mjs'
import { programVariants } from './variants.mjs'

const RUNS = Number(process.env.VEXA_BENCH_RUNS ?? 3)
const FILES = [
  'large-latin-notation-930p.pdf',
  'large-cjk-ja-pldoc-270p.pdf',
  'dup-images-beamer-guide.pdf',
  'latin-paper-tracemonkey.pdf',
].map((name) => join(corpusDir, name))
// Screens scrolled down in each document after its first page.
const SCREENS = 6
const SAMPLE_MS = 250
const SETTLE_MS = 8000
const SETTLE_SLACK = 0.005
// A figure that is still falling after this long is taken as it is.
const SETTLE_LIMIT_MS = 120000
const GOAL = 1.15
const programs = [
  { label: 'ours', binary: readerBinary },
  ...(process.env.VEXA_BENCH_BASELINE
    ? [{ label: 'baseline', binary: join(resolve(process.env.VEXA_BENCH_BASELINE), 'vexa-pdf-reader') }]
    : []),
  ...programVariants().map((variant) => ({ ...variant, binary: readerBinary })),
]

// The lowest figure once it no longer falls, and how long that took.
async function settled(memory) {
  const started = Date.now()
  const samples = []
  for (;;) {
    samples.push({ at: Date.now(), bytes: memory.now() })
    const now = Date.now()
    const recent = samples.filter((sample) => now - sample.at <= SETTLE_MS)
    const older = samples.filter((sample) => now - sample.at > SETTLE_MS)
    const lowest = (list) => Math.min(...list.map((sample) => sample.bytes))
    if (older.length > 0 && lowest(recent) >= lowest(older) * (1 - SETTLE_SLACK))
      return { bytes: lowest(samples), seconds: (now - started) / 1000 }
    if (now - started > SETTLE_LIMIT_MS)
      return { bytes: lowest(samples), seconds: (now - started) / 1000, falling: true }
    await sleep(SAMPLE_MS)
  }
}

// In the page: waits until the page that the page field names has been drawn
// and has its text layer, or has been drawn and has no text.
const WAIT_CURRENT_DRAWN = `
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  for (;;) {
    const field = document.querySelector('.page-field');
    const box = field && document.querySelector('.pdf-page[data-page="' + field.value + '"]');
    const canvas = box?.querySelector('canvas');
    if (!document.querySelector('.loading-overlay') && canvas && canvas.width > 0) {
      await frame(); await frame();
      return true;
    }
    await frame();
  }`

async function readTab(driver, index) {
  await driver.executeScript('document.querySelectorAll(".tab-select")[arguments[0]].click()', index)
  await inPage(driver, WAIT_CURRENT_DRAWN)
  for (let screen = 0; screen < SCREENS; screen += 1) {
    await driver.executeScript(
      'const view = document.querySelector(".pages-viewport"); view.scrollTop += view.clientHeight',
    )
    await inPage(driver, WAIT_CURRENT_DRAWN)
  }
}

async function measure(program) {
  const user = makeUser()
  Object.assign(user.env, program.env)
  const reader = await launchWithDriver(user, [], { binary: program.binary })
  const { driver } = reader
  const pid = () => Number(processesOf(program.binary, user)[0] ?? 0)
  const programPids = () => (pid() ? [pid(), ...engineProcesses(pid(), isWebKitProcess)] : [])
  const memory = memorySampler(programPids, { interval: SAMPLE_MS, slowInterval: SAMPLE_MS })
  const atRest = async () => ({ ...(await settled(memory)), kinds: residentByKindOf(programPids()) })
  try {
    await inPage(driver, `while (!window.__vexaHost?.dispatch) await new Promise((done) => setTimeout(done, 50));`)
    const before = await atRest()
    await launchLater(user, FILES)
    await inPage(
      driver,
      `while (document.querySelectorAll('[role="tab"]').length < ${FILES.length} || document.querySelector('.loading-overlay'))
         await new Promise((done) => requestAnimationFrame(done));`,
    )
    for (let index = 0; index < FILES.length; index += 1) await readTab(driver, index)
    const reading = await atRest()
    while (await driver.executeScript('return document.querySelectorAll(".tab-close").length > 0')) {
      const count = await driver.executeScript('return document.querySelectorAll(".tab-close").length')
      await driver.executeScript('document.querySelector(".tab-close").click()')
      await inPage(
        driver,
        `while (document.querySelectorAll('.tab-close').length >= ${count}) await new Promise((done) => requestAnimationFrame(done));`,
      )
    }
    const after = await atRest()
    return { before, reading, after, peak: memory.peak() }
  } finally {
    memory.stop()
    await reader.quit()
    user.remove()
  }
}

const signedMib = (bytes) => (bytes < 0 ? `-${mib(-bytes)}` : `+${mib(bytes)}`)
const settleNote = (figure) => `${figure.seconds.toFixed(0)} s to settle${figure.falling ? ', still falling' : ''}`

try {
  const { stdout: load } = await promisify(execFile)('uptime')
  console.log(`machine load at the start: ${load.trim()}`)
  const results = await alternatingRuns(
    programs,
    RUNS,
    measure,
    (result) =>
      `before ${mib(result.before.bytes)} (${settleNote(result.before)}), ` +
      `four documents read ${mib(result.reading.bytes)} (${settleNote(result.reading)}), ` +
      `every tab closed ${mib(result.after.bytes)} (${settleNote(result.after)}), peak ${mib(result.peak)}`,
  )
  console.log(
    `\nmemory of the program, ${FILES.map((file) => basename(file)).join(', ')}; median of ${RUNS} runs (range):`,
  )
  for (const program of programs) {
    const column = (key) => results[program.label].map((result) => result[key].bytes)
    const ratios = results[program.label].map((result) => result.after.bytes / result.before.bytes)
    console.log(`  ${program.label}:`)
    console.log(`    before the first document   ${spread(column('before'), mib)}`)
    console.log(`    four documents read         ${spread(column('reading'), mib)}`)
    console.log(`    every tab closed            ${spread(column('after'), mib)}`)
    console.log(`    closed / before             ${spread(ratios, times)} (goal <= ${times(GOAL)})`)
    console.log(`    ${'change, by holder'.padEnd(19)} ${'four documents read'.padEnd(34)} every tab closed`)
    const change = (key, kind) =>
      results[program.label].map((result) => result[key].kinds[kind] - result.before.kinds[kind])
    for (const kind of KINDS)
      console.log(
        `      ${kind.padEnd(17)} ${spread(change('reading', kind), signedMib).padEnd(34)} ${spread(change('after', kind), signedMib)}`,
      )
  }
  const after = (label) => median(results[label].map((result) => result.after.bytes))
  for (const other of programs.slice(1))
    console.log(`  every tab closed, ours / ${other.label}: ${times(after('ours') / after(other.label))}`)
} finally {
  stopDisplay()
}
