// Benchmark of the reader's whole-document search against pdf.js's own
// PDFFindController (with its EventBus and PDFLinkService, default options)
// on the same file, in WebKitGTK (the program's engine) and in Chromium, in
// one run. Run by hand: `node bench/viewer/search.mjs`.
//
// Files: the 930-page manual of the corpus and a generated 25,000-page file,
// each searched for a word that stands on a few pages. Each run is a fresh
// browser that opens the file, draws its first page, waits until the engine
// is quiet (printed: how long that took), takes the memory figure just before
// the search, then searches every page while the memory of the
// engine's processes is sampled every 50 ms. Printed per engine and file: the
// time from the start of the search to its end, the processor time that the
// engine's processes spent in it (all threads: the page's, the pdf.js
// worker's, the browser's; it tells work from waiting, and moves less than
// the time when other programs load the machine), and the peak memory during
// it (medians over runs that alternate between the viewers, with their range),
// the ratios ours / pdf.js, and the peak during the search against the figure
// before it. Three runs per viewer, engine and file: about six minutes.
import { mkdirSync, rmSync, statSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { createServer } from 'vite'
import { corpusDir } from '../../tests/e2e/rig.mjs'
import { closeEngines, engines } from './engines.mjs'
import { GENERATED_PAGES, GENERATED_WORD, generatedFile } from './generated.mjs'
import { memorySampler } from './memory.mjs'
import { processorSeconds, quietProcesses } from './processes.mjs'
import { median, spread } from './stats.mjs'

const repo = resolve(import.meta.dirname, '../..')
const work = join(tmpdir(), `vexa-search-bench-${process.pid}`)
const SAMPLE_MS = 50
// The list of processes and their shared parts, costly to read.
const SLOW_SAMPLE_MS = 2000
// Each search starts from a quiet engine: once the document is drawn, the
// engine may go on working for seconds, and a search started in that work
// would pay for it. WebKitGTK shows and then fades its overlay scroll bars
// after a scrolling area appears or scrolls (about 1 s after the first page
// here, for about 3 s), and composites every frame of that in software.
// Quiet: the engine's processes used less than QUIET_SHARE of one processor
// over the last QUIET_WINDOW_MS, a window longer than the lull before it.
const QUIET_SHARE = 0.05
const QUIET_WINDOW_MS = 2000
const QUIET_CAP_MS = 30000

const files = [
  // The word stands on pages 16, 507, 679 and 697 of the manual.
  { name: '930-page manual', path: join(corpusDir, 'large-latin-notation-930p.pdf'), text: 'nevertheless', runs: 3 },
  {
    name: `${GENERATED_PAGES.toLocaleString('en')}-page file`,
    generate: GENERATED_PAGES,
    text: GENERATED_WORD,
    runs: 3,
  },
]

async function measure(engine, base, viewer, file) {
  const query = new URLSearchParams({ viewer, file: `/@fs${file.path}`, size: String(file.size), text: file.text })
  const session = await engine.open(`${base}bench/viewer/search.html?${query}`)
  const memory = memorySampler(session.processes, { interval: SAMPLE_MS, slowInterval: SLOW_SAMPLE_MS })
  try {
    await session.call('window.bench.ready')
    const settled = await quietProcesses(session.processes(), {
      share: QUIET_SHARE,
      windowMs: QUIET_WINDOW_MS,
      capMs: QUIET_CAP_MS,
    })
    const before = memory.now()
    memory.reset()
    const processorBefore = processorSeconds(session.processes())
    const result = await session.call('window.bench.search()')
    const processorMs = 1000 * (processorSeconds(session.processes()) - processorBefore)
    return { ...result, processorMs, before, peak: Math.max(memory.peak(), memory.now()), settled }
  } finally {
    memory.stop()
    await session.close()
  }
}

const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`
const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`

function report(engine, file, results) {
  const column = (viewer, key) => results[viewer].map((result) => result[key])
  const ratio = (key) => median(column('ours', key)) / median(column('pdfjs', key))
  const growth = (viewer) => median(results[viewer].map((result) => result.peak / result.before))
  const found = (viewer) => {
    const { hits, pages } = results[viewer][0]
    return `${hits} hits on pages ${pages.join(', ')}`
  }
  console.log(
    `\n${engine.name}, ${file.name} (${file.pages} pages, ${mib(file.size)}), "${file.text}", median of ${file.runs} runs (range):`,
  )
  const waited = (viewer) => {
    const runs = results[viewer].map((result) => result.settled)
    const loud = runs.filter((settled) => !settled.quiet).length
    return `${spread(
      runs.map((settled) => settled.waitedMs),
      seconds,
    )}${loud ? `, ${loud} not quiet by ${seconds(QUIET_CAP_MS)}` : ''}`
  }
  const rows = [
    ['', 'ours', 'PDFFindController', 'ours / pdf.js'],
    ['wait for a quiet engine', waited('ours'), waited('pdfjs'), ''],
    [
      'search time',
      spread(column('ours', 'ms'), seconds),
      spread(column('pdfjs', 'ms'), seconds),
      `${ratio('ms').toFixed(2)}x (goal <= 1.0x)`,
    ],
    [
      'processor time',
      spread(column('ours', 'processorMs'), seconds),
      spread(column('pdfjs', 'processorMs'), seconds),
      `${ratio('processorMs').toFixed(2)}x`,
    ],
    [
      'memory before',
      spread(column('ours', 'before'), mib),
      spread(column('pdfjs', 'before'), mib),
      `${ratio('before').toFixed(2)}x`,
    ],
    [
      'peak during',
      spread(column('ours', 'peak'), mib),
      spread(column('pdfjs', 'peak'), mib),
      `${ratio('peak').toFixed(2)}x`,
    ],
    [
      'peak / before',
      `${growth('ours').toFixed(2)}x${file.generate ? ' (goal <= 1.2x)' : ''}`,
      `${growth('pdfjs').toFixed(2)}x`,
      '',
    ],
    ['found', found('ours'), found('pdfjs'), ''],
  ]
  const widths = rows[0].map((_, index) => Math.max(...rows.map((row) => row[index].length)))
  for (const row of rows)
    console.log(
      `  ${row
        .map((cell, index) => cell.padEnd(widths[index]))
        .join('  ')
        .trimEnd()}`,
    )
}

mkdirSync(work, { recursive: true })
// The page's libraries in their production builds, as the program ships them
// (Vue's development build checks and warns on every reactive step).
process.env.NODE_ENV = 'production'
const server = await createServer({
  configFile: join(repo, 'vite.config.js'),
  root: repo,
  logLevel: 'warn',
  // Its own cache of prepared libraries, apart from the development one,
  // prepared all at once before the first page asks: a library found later
  // makes the server reload the page in the middle of a run.
  cacheDir: join(work, 'vite'),
  optimizeDeps: { include: ['vue', 'lucide-vue-next', 'pdfjs-dist', 'pdfjs-dist/web/pdf_viewer.mjs'] },
  server: { port: 0, fs: { allow: [repo, work, corpusDir] } },
})
try {
  await server.listen()
  const base = server.resolvedUrls.local[0]
  for (const file of files) {
    if (file.generate) file.path = generatedFile(work, file.generate)
    file.size = statSync(file.path).size
  }
  // The server prepares each module on its first request; one run of each
  // viewer on a small file leaves that out of the first measured run.
  const small = { path: generatedFile(work, 16), text: GENERATED_WORD }
  small.size = statSync(small.path).size
  const chromium = engines.find((engine) => engine.name === 'Chromium')
  for (const viewer of ['ours', 'pdfjs']) await measure(chromium, base, viewer, small)
  for (const engine of engines) {
    for (const file of files) {
      const results = { ours: [], pdfjs: [] }
      // Runs alternate between the viewers, so that a change on the machine
      // during the run weighs on both alike.
      for (let run = 0; run < file.runs; run += 1) {
        for (const viewer of ['ours', 'pdfjs']) {
          const result = await measure(engine, base, viewer, file)
          const { quiet, waitedMs } = result.settled
          console.log(
            `${engine.name}, ${file.name}, ${viewer} run ${run + 1}: ${quiet ? 'engine quiet after' : 'engine still busy after'} ${seconds(waitedMs)}`,
          )
          results[viewer].push(result)
        }
      }
      file.pages = results.pdfjs[0].pageCount
      report(engine, file, results)
    }
  }
} finally {
  await server.close()
  closeEngines()
  rmSync(work, { recursive: true, force: true })
}
