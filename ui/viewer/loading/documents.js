// Opening and closing documents: a path is registered with the host and read
// in ranges; a browser file (the preview without the host) is read whole.
import { HostError, invoke } from '../../common/bridge.js'
import { markOnce } from '../../common/timeline.js'
import { commonOptions, endWorker, getDocument, PasswordResponses, takeWorker } from '../pdfjs.js'
import { HostRangeTransport, RANGE_CHUNK_BYTES } from './rangeTransport.js'

export const PASSWORD_CANCELLED = '已取消打开加密文档。'

// The host that registered each open record, so that closing reaches the same one.
const registrations = new WeakMap()
// The worker of each open record: pdf.js leaves a worker it was given
// running when the document ends, so closing ends it.
const workers = new WeakMap()

// Host failures travel as their plain text, the form in which the host states
// them, so that they reach the user unchanged; a call that failed on its way
// stays an error, which `describeOpenError` words as a failed opening.
function hostCaller(host) {
  return (command, args) =>
    host(command, args).catch((error) => {
      throw error instanceof HostError ? error.message : error
    })
}

// `requestPassword(retry)` resolves with the text entered or rejects when the
// user cancels. `options.host` replaces the bridge's `invoke`.
//
// The record has `openCopy()`, which resolves with another document on the
// same file, on a worker of its own, as { promise (of the pdf.js document),
// destroy() }, for work that reads every page once (the search): pdf.js
// keeps what it has parsed of each page a document has read until that
// document ends, which for a long file is far more than the file itself, so
// such work reads from copies that it ends as it goes.
export async function openPdfDocument(source, requestPassword, { host = invoke } = {}) {
  if (typeof source !== 'string') return openBrowserFile(source, requestPassword)
  const call = hostCaller(host)
  const handle = await call('register_pdf', { path: source })
  const record = { id: handle.id, name: handle.name, path: handle.path, size: handle.size }
  const worker = takeWorker()
  const abandon = async () => {
    endWorker(worker)
    await call('close_pdf', { id: record.id }).catch(() => {})
  }
  let task
  // Settles with the failure of a read after the document has opened: pdf.js
  // then only fails its pages, and the user is to learn why.
  const unreadable = Promise.withResolvers()
  const failure = Promise.withResolvers()
  const read = (offset, length) => call('read_pdf_chunk', { id: record.id, offset, length })
  try {
    task = await openRanged(record.size, read, worker, (error) => {
      failure.reject(error)
      unreadable.resolve(error)
      task.destroy()
    })
    Object.assign(record, await settle(task, failure, requestPassword), { unreadable: unreadable.promise })
  } catch (error) {
    await abandon()
    throw error
  }
  registrations.set(record, call)
  workers.set(record, worker)
  record.openCopy = copyOpener(record, read)
  return record
}

// Every copy reads the same ranges while it opens (the start of the file, its
// cross-reference table, which for 25,000 pages is 1.5 MB, the first and the
// last page), and in a row, each waiting on the one before: those reads are
// taken from the host once for all copies of the record. What a copy reads
// after it has opened is its own.
function copyOpener(record, read) {
  const openingReads = new Map()
  return () =>
    withOwnWorker(async (worker, fail) => {
      let opened = false
      const readOnce = (offset, length) => {
        const key = `${offset}+${length}`
        if (openingReads.has(key)) return openingReads.get(key)
        const reading = read(offset, length)
        if (!opened) {
          openingReads.set(key, reading)
          reading.catch(() => openingReads.delete(key))
        }
        return reading
      }
      const task = await openRanged(record.size, readOnce, worker, fail, { password: record.password })
      task.promise.then(
        () => (opened = true),
        () => {},
      )
      return task
    })
}

// A copy of a document on a worker of its own, which ends with it. `open(worker,
// fail)` resolves with the copy's loading task; `fail` ends that task.
async function withOwnWorker(open) {
  const worker = takeWorker()
  let task
  try {
    task = await open(worker, () => task.destroy())
  } catch (error) {
    endWorker(worker)
    throw error
  }
  return {
    promise: task.promise,
    destroy: async () => {
      await task.destroy()
      endWorker(worker)
    },
  }
}

// The loading task of a document of `size` bytes read in ranges from a
// registered file through `read(offset, length)`; `fail(error)` hears of the
// first read that fails.
async function openRanged(size, read, worker, fail, options = {}) {
  const first = await read(0, Math.min(RANGE_CHUNK_BYTES, size))
  // pdf.js may hand the bytes it starts with over to its worker, which takes
  // them from this page; the reads that copies share stay whole.
  const range = new HostRangeTransport(size, first.slice(), { read, fail })
  return getDocument({
    ...commonOptions,
    ...options,
    range,
    rangeChunkSize: RANGE_CHUNK_BYTES,
    disableAutoFetch: true,
    disableStream: true,
    worker,
  })
}

// pdf.js takes over the bytes it is given, so each document reads the file anew.
async function openBrowserFile(file, requestPassword) {
  const record = { id: crypto.randomUUID(), name: file.name, path: '', size: file.size }
  const worker = takeWorker()
  const open = async (on, options = {}) =>
    getDocument({ ...commonOptions, ...options, data: new Uint8Array(await file.arrayBuffer()), worker: on })
  try {
    Object.assign(record, await settle(await open(worker), Promise.withResolvers(), requestPassword))
  } catch (error) {
    endWorker(worker)
    throw error
  }
  workers.set(record, worker)
  record.openCopy = () => withOwnWorker((own) => open(own, { password: record.password }))
  return record
}

// Runs the password exchange and waits for the document or the first failure
// that the password hook or the range transport reports.
async function settle(task, failure, requestPassword) {
  let password = ''
  task.onPassword = (update, reason) => {
    requestPassword(reason === PasswordResponses.INCORRECT_PASSWORD).then(
      (text) => {
        password = text
        update(text)
      },
      () => failure.reject(PASSWORD_CANCELLED),
    )
  }
  // A failure after opening only ends the document; nobody awaits it then.
  failure.promise.catch(() => {})
  try {
    const pdf = await Promise.race([task.promise, failure.promise])
    markOnce('vexa:document-opened')
    // At hand for the reader to start on at once (surface/contentReading.js);
    // a page 1 that cannot be read fails its own draw instead.
    const firstPage = await pdf.getPage(1).catch(() => null)
    return { pdf, task, password, firstPage }
  } catch (error) {
    await task.destroy()
    throw error
  }
}

export async function closePdfDocument(doc) {
  await doc.task.destroy()
  const worker = workers.get(doc)
  if (worker) endWorker(worker)
  workers.delete(doc)
  doc.password = ''
  const call = registrations.get(doc)
  if (call) {
    registrations.delete(doc)
    await call('close_pdf', { id: doc.id }).catch(() => {})
  }
}

// The message shown for a failed opening.
export function describeOpenError(error) {
  const name = String(error?.name ?? '').toLowerCase()
  const message = String(error?.message ?? '')
  if (name.includes('password')) return '密码不正确或已取消输入。'
  if (name.includes('invalid') || name.includes('missing')) return '文件不是有效的 PDF，可能已损坏或无法读取。'
  if (message.toLowerCase().includes('destroy')) return '已取消打开文件。'
  if (typeof error === 'string') return error
  return `无法打开 PDF：${message || '请检查文件是否可用。'}`
}
