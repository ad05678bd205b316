// The one way from the page to the host. Every host command, event
// subscription, native dialog, window title, close request and drop
// notification passes through here; nothing else on the page knows how the
// host is reached.
//
// Inside the desktop program a script injected before the page's own marks
// the global scope with `__vexaHost`; in a plain browser it is missing and the
// page runs as a read-only preview.

import { HostError } from './hostError.js'

const host = typeof window !== 'undefined' ? window.__vexaHost : undefined

export const inHost = Boolean(host)

// The text of a failed call: host errors are plain texts; anything else is
// turned into one.
export function errorText(error) {
  if (typeof error === 'string') return error
  if (error && typeof error.message === 'string') return error.message
  return String(error)
}

export class HostUnavailableError extends Error {}

export { HostError }

async function post(path, body, contentType = 'application/json') {
  if (!inHost) throw new HostUnavailableError('desktop host is not available')
  const response = await fetch(path, { method: 'POST', headers: { 'Content-Type': contentType }, body })
  if (!response.ok) throw new HostError(await response.text())
  const type = response.headers.get('Content-Type') ?? ''
  if (type.startsWith('application/octet-stream')) return new Uint8Array(await response.arrayBuffer())
  return response.json()
}

// Calls a host command with its argument object. Resolves with the JSON result
// (a Uint8Array for read_pdf_chunk); rejects with an Error whose message is the
// host's text.
export function invoke(command, args = {}) {
  return post(`/ipc/${encodeURIComponent(command)}`, JSON.stringify(args ?? {}))
}

// Asks the desktop's browser or mail program to open a web or mail address
// of a document; the host refuses every other address.
export function openLink(url) {
  return invoke('open_link', { url })
}

// Asks the desktop shell for one of its operations (dialogs, title, close).
function shell(operation, args = {}) {
  return post(`/shell/${operation}`, JSON.stringify(args))
}

const listeners = new Map()

function dispatch(name, payload) {
  for (const handler of [...(listeners.get(name) ?? [])]) {
    try {
      handler({ payload })
    } catch (error) {
      console.error(error)
    }
  }
}

let announced = false
function announceListening() {
  if (announced || !inHost) return
  announced = true
  host.dispatch = dispatch
  shell('ready').catch(() => {})
}

// Subscribes a handler to a host event; returns the function that ends the
// subscription. The handler receives `{ payload }`.
export function listen(name, handler) {
  if (!listeners.has(name)) listeners.set(name, new Set())
  listeners.get(name).add(handler)
  announceListening()
  return () => listeners.get(name)?.delete(handler)
}

// Native open dialog: `{ multiple, directory, filters: [{ name, extensions }] }`.
// Resolves with a path, a list of paths when `multiple`, or null.
export function openDialog(options = {}) {
  return shell('open_dialog', {
    multiple: Boolean(options.multiple),
    directory: Boolean(options.directory),
    filters: options.filters ?? [],
  })
}

// Native save dialog: `{ defaultPath, filters }`. Resolves with a path or null.
export function saveDialog(options = {}) {
  return shell('save_dialog', { defaultPath: options.defaultPath ?? '', filters: options.filters ?? [] })
}

export function setWindowTitle(title) {
  if (typeof document !== 'undefined') document.title = title
  if (!inHost) return Promise.resolve()
  return shell('set_title', { title })
}

// The window is about to close: the handler saves what must survive (it must
// finish synchronously); the window then closes whatever the handler did.
export function onCloseRequested(handler) {
  return listen('shell:close-requested', () => {
    try {
      handler()
    } finally {
      shell('close_ready').catch(() => {})
    }
  })
}

// Files dragged over the view: `{ type: 'enter'|'over'|'drop'|'leave', paths, position }`.
export function onDragDrop(handler) {
  return listen('shell:drag-drop', ({ payload }) => handler(payload))
}

// The view's own printing gives every sheet one paper size (and a view that
// a test driver controls does not print at all), so the host prints the
// sheets itself, each on paper of its page's size. `sheets`: [{ width,
// height (points), blob (PNG) }], sent as one line of JSON naming them and
// then the images back to back. Resolves once the print dialog has closed.
export async function printOnHost(sheets, signal) {
  // Each image on its own, so that no buffer of all of them is made beside
  // the sheets; then the head that names them. The view fails a request to
  // its custom scheme whose body is a Blob; the bytes themselves pass.
  for (const { blob } of sheets) {
    signal?.throwIfAborted()
    await post('/shell/print_sheet', await blob.arrayBuffer(), 'application/octet-stream')
  }
  signal?.throwIfAborted()
  return post('/shell/print', JSON.stringify({ sheets: sheets.map(({ width, height }) => ({ width, height })) }))
}

// Asks the host to stop the print it is running; a print that has already
// gone out stays printed.
export function cancelPrintOnHost() {
  return shell('cancel_print')
}

// The page has drawn its first screen after start-up.
export function pageStarted() {
  if (!inHost) return Promise.resolve()
  return shell('page_started')
}

// Asks the host to start this page afresh in a new engine process, which
// gives back what the engine's process kept of the documents read. The page
// stays on screen until its successor has started (`pageStarted`).
export function renewPage() {
  return shell('renew_page')
}

// Full screen is the window's, not the page's: the host sets it and reports
// every change, also one made by the window manager.
export function setFullScreen(full) {
  if (!inHost) return Promise.resolve()
  return shell('set_full_screen', { full: Boolean(full) })
}

export function onFullScreenChange(handler) {
  return listen('shell:full-screen', ({ payload }) => handler(payload === true))
}
