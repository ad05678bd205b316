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
// VEXA_BENCH_BASELINE names another checkout of the program (the reader
// before a change, say: `git archive` of a commit, with this checkout's
// node_modules linked into it) whose reader runs in the same turns as a
// column of its own, "baseline". VEXA_BENCH_RUNS sets the runs per viewer
// (3); VEXA_BENCH_ENGINE ("Chromium" or "WebKitGTK") and VEXA_BENCH_FILE (a
// part of a file's name: "930", "25,000") keep to one engine or file.
import { mkdirSync, realpathSync, rmSync, statSync } from 'node:fs'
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
const RUNS = Number(process.env.VEXA_BENCH_RUNS ?? 3)

const files = [
  // The word stands on pages 16, 507, 679 and 697 of the manual.
  { name: '930-page manual', path: join(corpusDir, 'large-latin-notation-930p.pdf'), text: 'nevertheless' },
  { name: `${GENERATED_PAGES.toLocaleString('en')}-page file`, generate: GENERATED_PAGES, text: GENERATED_WORD },
].filter((file) => file.name.includes(process.env.VEXA_BENCH_FILE ?? ''))

// The viewers measured, each with the server of its page: ours, the
// baseline's reader when one is named, pdf.js's find controller.
const VIEWERS = [
  { label: 'ours', page: 'ours', heading: 'ours' },
  ...(process.env.VEXA_BENCH_BASELINE ? [{ label: 'baseline', page: 'ours', heading: 'baseline' }] : []),
  { label: 'pdfjs', page: 'pdfjs', heading: 'PDFFindController' },
]

async function measure(engine, viewer, file) {
  const query = new URLSearchParams({
    viewer: viewer.page,
    file: `/@fs${file.path}`,
    size: String(file.size),
    text: file.text,
  })
  const session = await engine.open(`${viewer.base}bench/viewer/search.html?${query}`)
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
  const column = (label, key) => results[label].map((result) => result[key])
  const ratio = (label, key) => median(column(label, key)) / median(column('pdfjs', key))
  const growth = (label) => median(results[label].map((result) => result.peak / result.before))
  const found = (label) => {
    const { hits, pages } = results[label][0]
    return `${hits} hits on pages ${pages.join(', ')}`
  }
  console.log(
    `\n${engine.name}, ${file.name} (${file.pages} pages, ${mib(file.size)}), "${file.text}", median of ${RUNS} runs (range):`,
  )
  const waited = (label) => {
    const runs = results[label].map((result) => result.settled)
    const loud = runs.filter((settled) => !settled.quiet).length
    return `${spread(
      runs.map((settled) => settled.waitedMs),
      seconds,
    )}${loud ? `, ${loud} not quiet by ${seconds(QUIET_CAP_MS)}` : ''}`
  }
  const readers = VIEWERS.filter((viewer) => viewer.page === 'ours')
  // One cell per viewer, then one ratio to pdf.js's per reader.
  const row = (name, cell, ratioCell = () => '') => [
    name,
    ...VIEWERS.map((viewer) => cell(viewer.label)),
    ...readers.map((viewer) => ratioCell(viewer.label)),
  ]
  const figure = (name, key, format, goal = '') =>
    row(
      name,
      (label) => spread(column(label, key), format),
      (label) => `${ratio(label, key).toFixed(2)}x${goal}`,
    )
  const rows = [
    ['', ...VIEWERS.map((viewer) => viewer.heading), ...readers.map((viewer) => `${viewer.heading} / pdf.js`)],
    row('wait for a quiet engine', waited),
    figure('search time', 'ms', seconds, ' (goal <= 1.0x)'),
    figure('processor time', 'processorMs', seconds),
    figure('memory before', 'before', mib),
    figure('peak during', 'peak', mib),
    row('peak / before', (label) =>
      label === 'pdfjs' || !file.generate
        ? `${growth(label).toFixed(2)}x`
        : `${growth(label).toFixed(2)}x (goal <= 1.2x)`,
    ),
    row('found', found),
  ]
  const widths = rows[0].map((_, index) => Math.max(...rows.map((cells) => cells[index].length)))
  for (const cells of rows)
    console.log(
      `  ${cells
        .map((cell, index) => cell.padEnd(widths[index]))
        .join('  ')
        .trimEnd()}`,
    )
}

// A page server for the checkout at `root`, with its own cache of prepared
// libraries, apart from the development one, prepared all at once before the
// first page asks: a library found later makes the server reload the page in
// the middle of a run.
async function pageServer(root, name) {
  const server = await createServer({
    configFile: join(root, 'vite.config.js'),
    root,
    logLevel: 'warn',
    cacheDir: join(work, `vite-${name}`),
    optimizeDeps: { include: ['vue', 'lucide-vue-next', 'pdfjs-dist', 'pdfjs-dist/web/pdf_viewer.mjs'] },
    server: { port: 0, fs: { allow: [root, realpathSync(join(root, 'node_modules')), work, corpusDir] } },
  })
  await server.listen()
  return server
}

mkdirSync(work, { recursive: true })
// The page's libraries in their production builds, as the program ships them
// (Vue's development build checks and warns on every reactive step).
process.env.NODE_ENV = 'production'
const servers = []
try {
  servers.push(await pageServer(repo, 'ours'))
  if (process.env.VEXA_BENCH_BASELINE)
    servers.push(await pageServer(resolve(process.env.VEXA_BENCH_BASELINE), 'baseline'))
  const [base, baselineBase = base] = servers.map((server) => server.resolvedUrls.local[0])
  for (const viewer of VIEWERS) viewer.base = viewer.label === 'baseline' ? baselineBase : base
  for (const file of files) {
    if (file.generate) file.path = generatedFile(work, file.generate)
    file.size = statSync(file.path).size
  }
  // The server prepares each module on its first request; one run of each
  // viewer on a small file leaves that out of the first measured run.
  const small = { path: generatedFile(work, 16), text: GENERATED_WORD }
  small.size = statSync(small.path).size
  const chromium = engines.find((engine) => engine.name === 'Chromium')
  for (const viewer of VIEWERS) await measure(chromium, viewer, small)
  for (const engine of engines.filter((each) => each.name === (process.env.VEXA_BENCH_ENGINE ?? each.name))) {
    for (const file of files) {
      const results = Object.fromEntries(VIEWERS.map((viewer) => [viewer.label, []]))
      // Runs alternate between the viewers, so that a change on the machine
      // during the run weighs on all alike.
      for (let run = 0; run < RUNS; run += 1) {
        for (const viewer of VIEWERS) {
          const result = await measure(engine, viewer, file)
          const { quiet, waitedMs } = result.settled
          console.log(
            `${engine.name}, ${file.name}, ${viewer.label} run ${run + 1}: ${seconds(result.ms)}, ${quiet ? 'engine quiet after' : 'engine still busy after'} ${seconds(waitedMs)}`,
          )
          results[viewer.label].push(result)
        }
      }
      file.pages = results.pdfjs[0].pageCount
      report(engine, file, results)
    }
  }
} finally {
  await Promise.all(servers.map((server) => server.close()))
  closeEngines()
  rmSync(work, { recursive: true, force: true })
}
