// Benchmark of the reader against pdf.js's own PDFViewer (default options) in
// the same Chromium and the same run. Run by hand: `node bench/viewer/run.mjs`.
// Prints time to the first page drawn, bytes read before it, and peak memory
// while scrolling end to end through a 2,000-page file against a 10-page one.
// The memory figures are medians over runs that alternate between viewers and
// files, printed with their range and the ratio of each run, so that one can
// see how far a figure can be trusted. About fifteen minutes.
import { mkdirSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { chromium } from 'playwright'
import { createServer } from 'vite'
import { makePdf } from '../../ui/viewer/test-support/makePdf.js'
import { memorySampler } from './memory.mjs'
import { engineProcesses } from './processes.mjs'

const repo = resolve(import.meta.dirname, '../..')
const work = join(tmpdir(), `vexa-viewer-bench-${process.pid}`)
const TIMING_RUNS = 5
// A browser's footprint varies from launch to launch; each figure is a median.
const MEMORY_RUNS = 3
const LARGE_PAGES = 2000
// Content-stream padding that gives the large file a realistic size (~40 MB).
const PADDING = 20000

function writeFile(name, pages) {
  const bytes = makePdf({ pages, padding: PADDING })
  const path = join(work, name)
  writeFileSync(path, bytes)
  return { path, size: bytes.length, url: `/@fs${path}` }
}

// The browsers that this script started and all their child processes.
const browserProcesses = () => engineProcesses(process.pid, (name) => name.includes('chrom'))

async function measure(base, viewer, file, scroll) {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    // `gc` lets the page start every scroll from a collected heap, whatever
    // loading left behind, for both viewers alike.
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--js-flags=--expose-gc'],
  })
  const memory = memorySampler(browserProcesses)
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } })
    const query = new URLSearchParams({ viewer, file: file.url, size: String(file.size), scroll: scroll ? '1' : '0' })
    await page.goto(`${base}bench/viewer/index.html?${query}`)
    await page.waitForFunction(() => window.bench?.done, null, { timeout: 30 * 60 * 1000, polling: 200 })
    const result = await page.evaluate(() => window.bench)
    if (result.error) throw new Error(`${viewer}: ${result.error}`)
    return { ...result, peak: memory.peak() }
  } finally {
    memory.stop()
    await browser.close()
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`

mkdirSync(work, { recursive: true })
const server = await createServer({
  configFile: join(repo, 'vite.config.js'),
  root: repo,
  logLevel: 'warn',
  server: { port: 0, fs: { allow: [repo, work] } },
})
try {
  await server.listen()
  const base = server.resolvedUrls.local[0]
  const large = writeFile('large.pdf', LARGE_PAGES)
  const small = writeFile('small.pdf', 10)
  console.log(`files: ${LARGE_PAGES} pages, ${mib(large.size)}; 10 pages, ${mib(small.size)}`)

  const timings = { ours: [], pdfjs: [] }
  for (let run = 0; run < TIMING_RUNS; run += 1) {
    for (const viewer of ['ours', 'pdfjs']) timings[viewer].push(await measure(base, viewer, large, false))
  }
  const time = (viewer) => median(timings[viewer].map((result) => result.firstPageMs))
  const bytes = (viewer) => median(timings[viewer].map((result) => result.bytesBeforeFirstPage))
  console.log(`time to first page (median of ${TIMING_RUNS}): ours ${time('ours').toFixed(0)} ms, `
    + `PDFViewer ${time('pdfjs').toFixed(0)} ms, ratio ${(time('ours') / time('pdfjs')).toFixed(2)}x (goal <= 1.0x)`)
  console.log(`bytes read before first page: ours ${bytes('ours')} (${(100 * bytes('ours') / large.size).toFixed(2)} % of the file, goal <= 2 %), `
    + `PDFViewer ${bytes('pdfjs')} (${(100 * bytes('pdfjs') / large.size).toFixed(2)} %)`)

  // Runs alternate between the viewers and the files, so that a change on the
  // machine during the run weighs on all four figures alike.
  const peaks = { ours: { large: [], small: [] }, pdfjs: { large: [], small: [] } }
  for (let run = 0; run < MEMORY_RUNS; run += 1) {
    for (const viewer of ['ours', 'pdfjs']) {
      for (const [name, file] of [['large', large], ['small', small]]) {
        peaks[viewer][name].push((await measure(base, viewer, file, true)).peak)
      }
    }
  }
  const spread = (values) => `${mib(median(values))} (${mib(Math.min(...values))} to ${mib(Math.max(...values))})`
  for (const viewer of ['ours', 'pdfjs']) {
    const { large: big, small: little } = peaks[viewer]
    const ratios = big.map((value, run) => value / little[run])
    console.log(`peak memory scrolling end to end (median of ${MEMORY_RUNS}, range), ${viewer === 'ours' ? 'ours' : 'PDFViewer'}: `
      + `${spread(big)} (${LARGE_PAGES} pages) vs ${spread(little)} (10 pages), ratio ${(median(big) / median(little)).toFixed(2)}x`
      + `${viewer === 'ours' ? ' (goal <= 1.5x)' : ''}; ratio per run ${ratios.map((ratio) => ratio.toFixed(2)).join(', ')}`)
  }
} finally {
  await server.close()
  rmSync(work, { recursive: true, force: true })
}
