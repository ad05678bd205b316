// Start-up benchmark of the program itself against pdf.js's own PDFViewer in
// the same engine, in one run. Run by hand after `./tools/test.sh`:
// `VEXA_BUILD_DIR=build-test node bench/viewer/startup.mjs`.
//
// Ours: the test build, launched with the file on its command line through
// WebKitWebDriver under a virtual display, with a fresh user folder each run.
// The peer: PDFViewer with pdf.js's default loading in WebKitGTK's
// MiniBrowser, driven the same way, its page built for production and served
// with the file from a local HTTP server that answers range requests.
//
// Files: a 3-page one and a 25,000-page one of about 900 MB, written by
// imagePdf.mjs into a temporary folder (or kept in VEXA_BENCH_FILES to save
// their writing on the next run); every page has its own photograph and a
// line of text. Printed per file, medians of VEXA_BENCH_RUNS runs (3) that
// alternate between the viewers, with their range: the moments after launch
// (window shown, page script ready, document opened, first page drawn), the
// peak memory of the program's processes (host or UI process and WebKit's)
// until the first page has been drawn and it has rested, memory at rest, the
// time from Enter in the page field to the last page drawn, and memory at
// rest after scrolling from the first page to the last and back. Each run is
// printed as it ends. VEXA_BENCH_BASELINE names another build folder whose
// program runs in the same turns as a third column (the reader before a
// change, say), and VEXA_BENCH_PROGRAM_ENV runs variants of the program with
// environment variables of their own, one column each (variants.mjs; the
// peer runs as it always does). A step that takes longer than VEXA_BENCH_STEP_LIMIT seconds
// (240) ends its run, whose later figures then count as not reached.
import { execFile } from 'node:child_process'
import { createReadStream, existsSync, mkdirSync, readFileSync, renameSync, rmSync, statSync } from 'node:fs'
import { createServer } from 'node:http'
import { tmpdir } from 'node:os'
import { extname, join, normalize, resolve } from 'node:path'
import { promisify } from 'node:util'
import { Key } from 'selenium-webdriver'
import { build } from 'vite'
import { ensureDisplay, makeUser, readerBinary, sleep } from '../../tests/e2e/rig.mjs'
import { closeEngines, isWebKitProcess, MINIBROWSER_OPTIONS, startDriven } from './engines.mjs'
import { writeImagePdf } from './imagePdf.mjs'
import { memorySampler } from './memory.mjs'
import { engineProcesses } from './processes.mjs'
import { median } from './stats.mjs'
import { programVariants } from './variants.mjs'

const repo = resolve(import.meta.dirname, '../..')
const work = join(tmpdir(), `vexa-startup-bench-${process.pid}`)
const filesFolder = process.env.VEXA_BENCH_FILES ? resolve(process.env.VEXA_BENCH_FILES) : join(work, 'files')
const RUNS = Number(process.env.VEXA_BENCH_RUNS ?? 3)
// The program's default window.
const WINDOW = { width: 1280, height: 850 }
// How long the processes rest before a figure at rest is taken.
const REST_MS = 2000
// Stops on the way from the first page to the last, and as many back.
const SCROLL_STOPS = 200
const STEP_LIMIT_MS = Number(process.env.VEXA_BENCH_STEP_LIMIT ?? 240) * 1000
const baselineBinary = process.env.VEXA_BENCH_BASELINE
  ? join(resolve(process.env.VEXA_BENCH_BASELINE), 'vexa-pdf-reader')
  : null
const files = [
  { name: '3 pages', pages: 3 },
  { name: '25,000 pages', pages: 25000 },
]
// Our program in its window, or the peer's UI process.
const programs = {
  ours: { label: 'ours', command: 'vexa-pdf-reader', windowClass: 'vexa-pdf-reader', binary: readerBinary },
  ...(baselineBinary && {
    baseline: { label: 'baseline', command: 'vexa-pdf-reader', windowClass: 'vexa-pdf-reader', binary: baselineBinary },
  }),
  ...Object.fromEntries(
    programVariants().map((variant) => [
      variant.label,
      { ...variant, command: 'vexa-pdf-reader', windowClass: 'vexa-pdf-reader', binary: readerBinary },
    ]),
  ),
  pdfjs: { label: 'PDFViewer', command: 'MiniBrowser', windowClass: 'MiniBrowser' },
}
const viewers = Object.keys(programs)

class StepNotFinished extends Error {}
// Each step of a run is given STEP_LIMIT_MS.
function limited(promise, step) {
  let timer
  const limit = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new StepNotFinished(step)), STEP_LIMIT_MS)
  })
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer))
}

// Helpers run in either page: where a page's canvas is, whether its
// photograph has been drawn (the middle of the page is inside it, and never
// lighter than light grey), and waiting for that.
const PAGE_HELPERS = `
  const canvasOf = (page) => document.querySelector(
    '.pdf-page[data-page="' + page + '"] canvas, .page[data-page-number="' + page + '"] canvas');
  const drawn = (page) => {
    const canvas = canvasOf(page);
    if (!canvas || canvas.width === 0) return false;
    const [r, g, b, a] = canvas.getContext('2d').getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data;
    return a === 255 && r + g + b < 700;
  };
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  const waitDrawn = async (page) => { while (!drawn(page)) await frame(); return performance.now() };
  const scroller = () => document.querySelector('.pages-viewport, #viewerContainer');
`

// Sessions still open, ended when the benchmark is interrupted.
const openSessions = new Set()
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, async () => {
    await Promise.all([...openSessions].map((session) => session.close()))
    closeEngines()
    process.exit(1)
  })
}

const inPage = (session, body) => session.call(`(async () => { ${PAGE_HELPERS} ${body} })()`)

// /proc/uptime and a process's start in clock ticks give its start on the
// wall clock to a hundredth of a second.
function startedAt(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8')
  const ticks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19])
  const uptime = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0])
  return Date.now() - (uptime - ticks / 100) * 1000
}

const run = promisify(execFile)
// Whether a window of the program's class and process is mapped on the
// benchmark's own display (the program of the run before may still be going).
async function windowShown(windowClass, pid) {
  const options = { env: { ...process.env, DISPLAY: await ensureDisplay() } }
  const { stdout } = await run('xwininfo', ['-root', '-children'], options)
  for (const [, id, name] of stdout.matchAll(/^\s+(0x[0-9a-f]+) (?:".*"|\(has no name\)): \("([^"]*)"/gm)) {
    if (name !== windowClass) continue
    // A window may go between the listing and the question.
    const state = await run('xwininfo', ['-id', id], options).catch(() => ({ stdout: '' }))
    if (!state.stdout.includes('IsViewable')) continue
    const owner = await run('xprop', ['-id', id, '_NET_WM_PID'], options).catch(() => ({ stdout: '' }))
    if (Number(/= (\d+)/.exec(owner.stdout)?.[1]) === pid) return true
  }
  return false
}

// Follows a launch: the program's process as soon as it exists, its start,
// and the moment its window is shown.
function watchLaunch(driverPid, program) {
  const found = { pid: 0, launched: 0, shown: 0 }
  let stopped = false
  const done = (async () => {
    while (!stopped && !found.pid) {
      found.pid = engineProcesses(driverPid, (name) => name === program.command)[0] ?? 0
      if (!found.pid) await sleep(2)
    }
    if (found.pid) found.launched = startedAt(found.pid)
    while (!stopped && !(await windowShown(program.windowClass, found.pid))) await sleep(5)
    if (!stopped) found.shown = Date.now()
  })()
  return { found, stop: () => ((stopped = true), done) }
}

const processesOf = (pid) => () => (pid() ? [pid(), ...engineProcesses(pid(), isWebKitProcess)] : [])

async function measure(viewer, file, base) {
  const program = programs[viewer]
  const user = makeUser()
  const options = program.binary
    ? {
        browserName: 'vexa-pdf-reader',
        binary: program.binary,
        args: [file.path],
        env: { ...user.env, ...program.env },
      }
    : MINIBROWSER_OPTIONS
  // The driver's process exists before the program does; the launch is
  // watched from then on.
  let watcher = null
  const memory = memorySampler(
    processesOf(() => watcher?.found.pid),
    { interval: 100, slowInterval: 500 },
  )
  const session = await startDriven({
    ...options,
    onDriver: (driverPid) => (watcher = watchLaunch(driverPid, program)),
  }).catch((error) => {
    memory.stop()
    throw error
  })
  openSessions.add(session)
  const result = {}
  try {
    if (!program.binary) {
      await session.driver.manage().window().setRect(WINDOW)
      await session.driver.get(`${base}startup.html?file=${encodeURIComponent(`/files/${file.basename}`)}`)
    }
    const timeline = await limited(
      inPage(
        session,
        `while (!(performance.getEntriesByName('vexa:page-drawn').length && drawn(1))) await frame();
       const mark = (name) => performance.getEntriesByName(name)[0].startTime;
       return { origin: performance.timeOrigin, script: mark('vexa:mounted'), opened: mark('vexa:document-opened'),
                drawn: mark('vexa:page-drawn') }`,
      ),
      'first page',
    )
    await watcher.stop()
    const launched = watcher.found
    const since = (at) => timeline.origin + at - launched.launched
    Object.assign(result, {
      shown: launched.shown - launched.launched,
      navigation: timeline.origin - launched.launched,
      script: since(timeline.script),
      opened: since(timeline.opened),
      drawn: since(timeline.drawn),
      drawnAfterNavigation: timeline.drawn,
    })
    await sleep(REST_MS)
    result.afterOpening = memory.now()
    result.openingPeak = memory.peak()

    const last = file.pages
    if (program.binary) {
      // The page is watched from the press on, frame by frame as in the
      // peer's page: a wait begun by a later driver call would count the
      // driver's round trips as well.
      await inPage(
        session,
        `window.__enterAt = null;
         window.__lastDrawnAt = null;
         document.addEventListener('keydown', (event) => {
           if (event.key !== 'Enter' || window.__enterAt !== null) return;
           window.__enterAt = performance.now();
           waitDrawn(${last}).then((at) => (window.__lastDrawnAt = at));
         }, true);`,
      )
      // Typed over the field's number, selected as a click and a double click would.
      const field = await session.driver.findElement({ css: '.page-field' })
      await session.driver.executeScript('arguments[0].focus(); arguments[0].select()', field)
      await field.sendKeys(String(last), Key.ENTER)
      result.jumpMs = await limited(
        inPage(
          session,
          `while (window.__lastDrawnAt === null) await frame(); return window.__lastDrawnAt - window.__enterAt`,
        ),
        'last page',
      )
    } else {
      result.jumpMs = await limited(
        inPage(
          session,
          `const start = performance.now(); window.benchViewer.currentPageNumber = ${last};
           return (await waitDrawn(${last})) - start`,
        ),
        'last page',
      )
    }

    await limited(
      inPage(
        session,
        `const element = scroller();
       const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
       const stops = ${SCROLL_STOPS};
       for (const step of [...Array(stops + 1).keys(), ...[...Array(stops).keys()].reverse()]) {
         element.scrollTop = (step / stops) * (element.scrollHeight - element.clientHeight);
         await frame(); await frame(); await sleep(40);
       }
       await waitDrawn(1);`,
      ),
      'scrolling',
    )
    await sleep(REST_MS)
    result.afterScrolling = memory.now()
  } catch (error) {
    // A run that ends with the engine failing (its web process gone, say) is
    // reported as such, and the others go on.
    if (error instanceof StepNotFinished)
      result.unfinished = `${error.message} not reached in ${STEP_LIMIT_MS / 1000} s`
    else result.unfinished = `ended by the engine: ${String(error?.message ?? error).split('\n')[0]}`
  } finally {
    result.runPeak = memory.peak()
    memory.stop()
    openSessions.delete(session)
    await session.close()
    user.remove()
  }
  return result
}

function printRun(file, run, viewer, result) {
  const parts = [
    `first page ${seconds(result.drawn)}`,
    `peak while opening ${mib(result.openingPeak)}`,
    `at rest ${mib(result.afterOpening)}`,
    `page ${file.pages} ${seconds(result.jumpMs)}`,
    `after scrolling ${mib(result.afterScrolling)}`,
  ]
  const unfinished = result.unfinished ? `; ${result.unfinished}` : ''
  console.log(`${file.name}, run ${run + 1}, ${programs[viewer].label}: ${parts.join(', ')}${unfinished}`)
}

const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.pdf': 'application/pdf',
}

// Serves the peer's built page and the files, with range requests as any web
// server of documents answers them.
function servePeer(pageFolder) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://localhost').pathname))
    const file = path.startsWith('/files/') ? join(filesFolder, path.slice(7)) : join(pageFolder, path)
    if (!file.startsWith(filesFolder) && !file.startsWith(pageFolder)) return response.writeHead(403).end()
    if (!existsSync(file) || !statSync(file).isFile()) return response.writeHead(404).end()
    const size = statSync(file).size
    const headers = { 'Content-Type': types[extname(file)] ?? 'application/octet-stream', 'Accept-Ranges': 'bytes' }
    const range = /^bytes=(\d+)-(\d*)$/.exec(request.headers.range ?? '')
    if (range) {
      const start = Number(range[1])
      const end = range[2] ? Math.min(Number(range[2]), size - 1) : size - 1
      response.writeHead(206, {
        ...headers,
        'Content-Range': `bytes ${start}-${end}/${size}`,
        'Content-Length': end - start + 1,
      })
      createReadStream(file, { start, end }).pipe(response)
    } else {
      response.writeHead(200, { ...headers, 'Content-Length': size })
      createReadStream(file).pipe(response)
    }
  })
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)))
}

// Figures that a run did not reach are left out of the medians and shown as "-".
const figure = (format) => (value) => (value === undefined ? '-' : format(value))
const mib = figure((bytes) => `${(bytes / 1048576).toFixed(bytes < 10485760 ? 2 : 0)} MiB`)
const seconds = figure((ms) => `${(ms / 1000).toFixed(2)} s`)
const reached = (values) => values.filter((value) => value !== undefined)
function spread(values, format) {
  const known = reached(values)
  if (known.length === 0) return 'not reached'
  const missing = values.length - known.length
  const range = known.length > 1 ? ` (${format(Math.min(...known))}-${format(Math.max(...known))})` : ''
  return `${format(median(known))}${range}${missing ? `, ${missing} not reached` : ''}`
}

function table(rows) {
  const widths = rows[0].map((_, index) => Math.max(...rows.map((row) => row[index].length)))
  for (const row of rows)
    console.log(
      `  ${row
        .map((cell, index) => cell.padEnd(widths[index]))
        .join('  ')
        .trimEnd()}`,
    )
}

function report(file, results, goals) {
  const column = (viewer, key) => results[viewer].map((result) => result[key])
  const ratio = (key, other) => {
    const [mine, theirs] = [reached(column('ours', key)), reached(column(other, key))]
    return mine.length && theirs.length ? `${(median(mine) / median(theirs)).toFixed(2)}x` : '-'
  }
  const compared = viewers.filter((viewer) => viewer !== 'ours')
  const row = (label, key, format, goal = '') => [
    label,
    ...viewers.map((viewer) => spread(column(viewer, key), format)),
    ...compared.map((viewer) => ratio(key, viewer)),
    goal,
  ]
  console.log(`\n${file.name} (${mib(file.size)}), median of ${RUNS} runs (range):`)
  table([
    [
      '',
      ...viewers.map((viewer) => programs[viewer].label),
      ...compared.map((viewer) => `ours / ${programs[viewer].label}`),
      'goal',
    ],
    row('window shown', 'shown', seconds),
    row('page navigation start', 'navigation', seconds),
    row('page script ready', 'script', seconds),
    row('document opened', 'opened', seconds),
    row('first page drawn', 'drawn', seconds, goals.drawn),
    row('  from navigation start', 'drawnAfterNavigation', seconds),
    row('peak memory while opening', 'openingPeak', mib, goals.peak ?? ''),
    row('memory at rest after opening', 'afterOpening', mib),
    row(`page ${file.pages} drawn after Enter`, 'jumpMs', seconds, '<= 1.00 s'),
    row('memory after scrolling to the end and back', 'afterScrolling', mib, '<= 1.10x at rest'),
    row('peak memory over the run', 'runPeak', mib),
  ])
  const growth = (viewer) => {
    const ratios = reached(
      results[viewer].map((result) => result.afterScrolling && result.afterScrolling / result.afterOpening),
    )
    return ratios.length ? `${median(ratios).toFixed(2)}x` : 'not reached'
  }
  console.log(
    `  after scrolling / at rest after opening: ${viewers.map((viewer) => `${programs[viewer].label} ${growth(viewer)}`).join(', ')}`,
  )
}

// Runs in a display of its own, which holds no window but the benchmark's.
delete process.env.DISPLAY
mkdirSync(filesFolder, { recursive: true })
try {
  for (const file of files) {
    file.basename = `pages-${file.pages}.pdf`
    file.path = join(filesFolder, file.basename)
    if (!existsSync(file.path)) {
      const started = Date.now()
      await writeImagePdf(`${file.path}.partial`, file.pages)
      renameSync(`${file.path}.partial`, file.path)
      console.log(`wrote ${file.basename} in ${seconds(Date.now() - started)}`)
    }
    file.size = statSync(file.path).size
  }
  const pageFolder = join(work, 'page')
  await build({
    configFile: join(repo, 'vite.config.js'),
    root: join(repo, 'bench/viewer'),
    logLevel: 'error',
    build: { outDir: pageFolder, emptyOutDir: true, rollupOptions: { input: join(repo, 'bench/viewer/startup.html') } },
  })
  const server = await servePeer(pageFolder)
  const base = `http://127.0.0.1:${server.address().port}/`
  try {
    const { stdout: load } = await run('uptime')
    console.log(`machine load at the start: ${load.trim()}`)
    const all = {}
    for (const file of files) {
      all[file.name] = Object.fromEntries(viewers.map((viewer) => [viewer, []]))
      for (let run = 0; run < RUNS; run += 1) {
        for (const viewer of viewers) {
          const result = await measure(viewer, file, base)
          printRun(file, run, viewer, result)
          all[file.name][viewer].push(result)
        }
      }
    }
    const { stdout: loadAfter } = await run('uptime')
    console.log(`machine load at the end: ${loadAfter.trim()}`)
    const [small, large] = files
    const peak = (name) => median(all[name].ours.map((result) => result.openingPeak))
    report(small, all[small.name], { drawn: '<= 1.00 s' })
    report(large, all[large.name], {
      drawn: '<= 1.50 s',
      peak: `<= 1.25x 3 pages' (${(peak(large.name) / peak(small.name)).toFixed(2)}x)`,
    })
  } finally {
    server.close()
  }
} finally {
  closeEngines()
  rmSync(work, { recursive: true, force: true })
}
