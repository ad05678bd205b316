// Pages drawn ahead: while the reader is idle, the pages just beyond those on
// screen are drawn into canvases of their own, so that a jump or a page turn
// to one of them shows it at once. Each drawing stays until the page gets its
// surface, which takes the pixels over (`claim`), or until the page is no
// longer next to the view, when it is dropped and its memory given back.
import { toRaw } from 'vue'
import { RenderingCancelledException } from '../pdfjs.js'
import { renderTurns as sharedTurns, SCROLL_SETTLE_MS } from './renderTurns.js'
import { canvasDrawing, releaseCanvas } from './surfaceScale.js'

const sleep = (ms) => new Promise((done) => setTimeout(done, ms))

// `quiet()`: whether the view is still enough for drawing ahead (not while the
// user scrolls: the pages next to the view change as it goes); asked again
// every SCROLL_SETTLE_MS until it is.
// `turns`: the render turns shared with the surfaces.
export function createAheadDrawing({ quiet = () => true, turns = sharedTurns } = {}) {
  // Page number → { look, canvas, done, tried, kept } for the pages wanted
  // now, in the order to draw them; `canvas` is set once drawn; `done`, while
  // the drawing holds its turn, settles when it ends; `tried` once it has had
  // its chance (again unset when it gave way to a surface's draw); `kept` while
  // it only waits for its surface.
  const entries = new Map()
  let running = null
  let ended = false

  const sameLook = (a, b) => a.pdf === b.pdf && a.scale === b.scale && a.rotation === b.rotation

  function drop(page) {
    const entry = entries.get(page)
    if (!entry) return
    entries.delete(page)
    entry.cancel?.()
    if (entry.canvas) releaseCanvas(entry.canvas)
  }

  // The pages to have drawn now, with the document, scale and rotation their
  // surfaces would draw at; `keep`: pages that have just got their surfaces,
  // whose drawings, made or under way, wait for those to take them over.
  // Drawings of other pages, or at another look, end.
  function want(pages, wanted, keep = []) {
    if (ended) return
    const look = { pdf: toRaw(wanted.pdf), scale: wanted.scale, rotation: wanted.rotation }
    for (const [page, entry] of entries) {
      const kept = keep.includes(page) && (entry.canvas || entry.done)
      if (sameLook(entry.look, look) && (pages.includes(page) || kept)) entry.kept = !pages.includes(page)
      else drop(page)
    }
    for (const page of pages) if (!entries.has(page)) entries.set(page, { look, canvas: null, done: null })
    running ??= drawAll().finally(() => (running = null))
  }

  async function drawAll() {
    for (;;) {
      const [page, entry] = [...entries].find(([, each]) => !each.canvas && !each.tried && !each.kept) ?? []
      if (!entry) return
      entry.tried = true
      while (!ended && entries.get(page) === entry && !quiet()) await sleep(SCROLL_SETTLE_MS)
      if (ended || entries.get(page) !== entry) continue
      await drawOne(page, entry)
    }
  }

  async function drawOne(page, entry) {
    const stale = () => ended || entries.get(page) !== entry
    let task = null
    let yielded = false
    const release = await turns.takeIdle(stale, () => {
      yielded = true
      task?.cancel()
    })
    if (!release) return
    const canvas = document.createElement('canvas')
    const finished = Promise.withResolvers()
    entry.done = finished.promise
    try {
      entry.cancel = () => task?.cancel()
      const proxy = await entry.look.pdf.getPage(page)
      if (stale() || yielded) return
      const view = proxy.getViewport({ scale: entry.look.scale, rotation: (proxy.rotate + entry.look.rotation) % 360 })
      task = proxy.render(canvasDrawing(canvas, view))
      // A draw asked for while pdf.js was starting this one.
      if (yielded) task.cancel()
      await task.promise
      proxy.cleanup()
      if (!stale()) entry.canvas = canvas
    } catch (error) {
      // A drawing cancelled or failed is only not there; the page's surface
      // draws it, and reports a failure itself.
      if (!(error instanceof RenderingCancelledException) && !stale()) entries.delete(page)
    } finally {
      release()
      entry.cancel = null
      entry.done = null
      finished.resolve()
      if (entry.canvas !== canvas) releaseCanvas(canvas)
      // One that gave way to a draw someone waits for is tried again later.
      if (yielded && entries.get(page) === entry && !entry.canvas) entry.tried = false
    }
  }

  // The drawing of `page` at `scale` and `rotation` of `pdf`, handed over to the
  // caller, who releases it (releaseCanvas) once copied; null when there is none.
  // A drawing under way is waited for; one not begun (waiting for a quiet
  // moment or an idle turn) is given up, since the surface draws the page itself.
  async function claim(page, { pdf, scale, rotation }) {
    const entry = entries.get(page)
    if (!entry) return null
    if (!sameLook(entry.look, { pdf: toRaw(pdf), scale, rotation })) {
      drop(page)
      return null
    }
    if (!entry.canvas && entry.done) await entry.done
    if (entries.get(page) !== entry) return null
    if (!entry.canvas) {
      drop(page)
      return null
    }
    entries.delete(page)
    return entry.canvas
  }

  function end() {
    ended = true
    for (const page of [...entries.keys()]) drop(page)
  }

  return {
    want,
    claim,
    end,
    // The pages drawn and kept now, for tests and the reader's own checks.
    drawnPages: () => [...entries].filter(([, entry]) => entry.canvas).map(([page]) => page),
    // Settles once nothing is being drawn ahead.
    settled: () => running ?? Promise.resolve(),
  }
}
