// Benchmark of the reader against pdf.js's own PDFViewer (default options) in
// the same Chromium and the same run. Run by hand: `node bench/viewer/run.mjs`.
// Prints time to the first page drawn, bytes read before it, and peak memory
// while scrolling end to end through a 2,000-page file against a 10-page one.
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { chromium } from 'playwright'
import { createServer } from 'vite'
import { makePdf } from '../../ui/viewer/test-support/makePdf.js'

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

// Proportional set size of the browsers that this script started and all
// their child processes, in bytes.
function browserMemory() {
  const children = new Map()
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8')
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1])
      if (!children.has(parent)) children.set(parent, [])
      children.get(parent).push(Number(entry))
    } catch {
      // The process ended while being listed.
    }
  }
  let total = 0
  const isBrowser = (pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, 'utf8').includes('chrom')
    } catch {
      return false
    }
  }
  const pending = (children.get(process.pid) ?? []).filter(isBrowser)
  while (pending.length) {
    const pid = pending.pop()
    pending.push(...(children.get(pid) ?? []))
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8')
      total += Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]) * 1024
    } catch {
      // Gone, or not ours to read.
    }
  }
  return total
}

async function measure(base, viewer, file, scroll) {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update'],
  })
  let peak = 0
  const sampler = setInterval(() => { peak = Math.max(peak, browserMemory()) }, 100)
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } })
    const query = new URLSearchParams({ viewer, file: file.url, size: String(file.size), scroll: scroll ? '1' : '0' })
    await page.goto(`${base}bench/viewer/index.html?${query}`)
    await page.waitForFunction(() => window.bench?.done, null, { timeout: 30 * 60 * 1000, polling: 200 })
    const result = await page.evaluate(() => window.bench)
    if (result.error) throw new Error(`${viewer}: ${result.error}`)
    return { ...result, peak }
  } finally {
    clearInterval(sampler)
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

  const peak = async (viewer, file) => {
    const peaks = []
    for (let run = 0; run < MEMORY_RUNS; run += 1) peaks.push((await measure(base, viewer, file, true)).peak)
    return median(peaks)
  }
  for (const viewer of ['ours', 'pdfjs']) {
    const big = await peak(viewer, large)
    const little = await peak(viewer, small)
    console.log(`peak memory scrolling end to end (median of ${MEMORY_RUNS}), ${viewer === 'ours' ? 'ours' : 'PDFViewer'}: ${mib(big)} (${LARGE_PAGES} pages) `
      + `vs ${mib(little)} (10 pages), ratio ${(big / little).toFixed(2)}x${viewer === 'ours' ? ' (goal <= 1.5x)' : ''}`)
  }
} finally {
  await server.close()
  rmSync(work, { recursive: true, force: true })
}
