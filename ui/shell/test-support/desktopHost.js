// Stands in for the desktop program inside the test browser: marks the page
// as running in the host (import this before anything that imports the
// bridge) and answers the bridge's requests from memory.
import { hostDouble } from '../../viewer/test-support/hostDouble.js'

window.__vexaHost = {}
const realFetch = window.fetch.bind(window)
let current = null
// Accepted at once; the job's records are then played with `hostEvent`.
const conversionCommands = new Set(['start_conversion', 'cancel_conversion', 'open_output'])

// `files`: path → bytes; `waiting`: the paths that take_open_files hands over.
export function desktopHost(files, { waiting = [] } = {}) {
  const commands = hostDouble(files)
  current = {
    commands,
    waiting: [...waiting],
    calls: [],
    dialogAnswers: [],
    // Command or dialog name → the error text it is to fail with.
    refusals: {},
    // Command name → a function of the arguments giving the answer, or a
    // promise of it that the test settles when it wants. A check for updates
    // finds nothing newer unless a test says otherwise.
    answers: { check_online_update: () => null },
    // The same for the shell's operations (the print).
    shellAnswers: {},
    titles: [],
    // Each print the page asked for: its sheets { width, height, png }, and
    // `seen()`'s answer at that moment.
    prints: [],
    // The sheet images sent before the print that names them.
    sheetImages: [],
    seen: () => null,
    registered: () => commands.calls.filter((name) => name === 'register_pdf').length,
  }
  return current
}

async function answer(kind, name, args) {
  current.calls.push({ kind, name, args })
  if (current.refusals[name]) throw new Error(current.refusals[name])
  if (kind === 'ipc' && name === 'take_open_files') return current.waiting.splice(0)
  if (kind === 'ipc' && current.answers[name]) return current.answers[name](args)
  if (kind === 'ipc' && conversionCommands.has(name)) return null
  if (kind === 'ipc') return current.commands.host(name, args)
  if (current.shellAnswers[name]) return current.shellAnswers[name](args)
  if (name === 'open_dialog' || name === 'save_dialog') return current.dialogAnswers.shift() ?? null
  if (name === 'set_title') current.titles.push(args.title)
  if (name === 'print_sheet') current.sheetImages.push(args.png)
  if (name === 'cancel_print') current.sheetImages.length = 0
  if (name === 'print') {
    const images = current.sheetImages.splice(0)
    const sheets = args.sheets.map(({ width, height }, index) => ({ width, height, png: images[index] }))
    current.prints.push({ sheets, seen: current.seen() })
  }
  return null
}

window.fetch = async (input, init) => {
  const url = new URL(typeof input === 'string' ? input : input.url, location.href)
  const route = url.pathname.match(/^\/(ipc|shell)\/([a-z_]+)$/)
  if (!route || !current) return realFetch(input, init)
  try {
    const args =
      route[2] === 'print_sheet' ? { png: new Blob([init.body], { type: 'image/png' }) } : JSON.parse(init.body ?? '{}')
    const result = await answer(route[1], route[2], args)
    if (result instanceof Uint8Array) {
      return new Response(result, { headers: { 'Content-Type': 'application/octet-stream' } })
    }
    return new Response(JSON.stringify(result), { headers: { 'Content-Type': 'application/json' } })
  } catch (error) {
    return new Response(error.message ?? String(error), { status: 400 })
  }
}

// An event as the host sends it.
export function hostEvent(name, payload = null) {
  window.__vexaHost.dispatch(name, payload)
}
