// Opening and closing documents: a path is registered with the host and read
// in ranges; a browser file (the preview without the host) is read whole.
import { HostError, invoke } from '../../common/bridge.js'
import { markOnce } from '../../common/timeline.js'
import { commonOptions, getDocument, PasswordResponses, endEarlyWorker, takeEarlyWorker } from '../pdfjs.js'
import { HostRangeTransport, RANGE_CHUNK_BYTES } from './rangeTransport.js'

export const PASSWORD_CANCELLED = '已取消打开加密文档。'

// The host that registered each open record, so that closing reaches the same one.
const registrations = new WeakMap()
// The worker that a record took from the page's start: pdf.js leaves a
// worker it was given running when the document ends, so closing ends it.
const earlyWorkers = new WeakMap()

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
export async function openPdfDocument(source, requestPassword, { host = invoke } = {}) {
  if (typeof source !== 'string') return openBrowserFile(source, requestPassword)
  const call = hostCaller(host)
  const handle = await call('register_pdf', { path: source })
  const record = { id: handle.id, name: handle.name, path: handle.path, size: handle.size }
  const closeRegistration = () => call('close_pdf', { id: record.id }).catch(() => {})
  let task
  let failure
  const worker = takeEarlyWorker()
  const endWorker = () => worker && endEarlyWorker(worker)
  // Settles with the failure of a read after the document has opened: pdf.js
  // then only fails its pages, and the user is to learn why.
  const unreadable = Promise.withResolvers()
  try {
    const first = await call('read_pdf_chunk', {
      id: record.id,
      offset: 0,
      length: Math.min(RANGE_CHUNK_BYTES, record.size),
    })
    failure = Promise.withResolvers()
    const range = new HostRangeTransport(record.size, first, {
      read: (offset, length) => call('read_pdf_chunk', { id: record.id, offset, length }),
      fail: (error) => {
        failure.reject(error)
        unreadable.resolve(error)
        task.destroy()
      },
    })
    task = getDocument({
      ...commonOptions,
      range,
      rangeChunkSize: RANGE_CHUNK_BYTES,
      disableAutoFetch: true,
      disableStream: true,
      ...(worker && { worker }),
    })
  } catch (error) {
    endWorker()
    await closeRegistration()
    throw error
  }
  try {
    Object.assign(record, await settle(task, failure, requestPassword), { unreadable: unreadable.promise })
    registrations.set(record, call)
    if (worker) earlyWorkers.set(record, worker)
    return record
  } catch (error) {
    endWorker()
    await closeRegistration()
    throw error
  }
}

async function openBrowserFile(file, requestPassword) {
  const record = { id: crypto.randomUUID(), name: file.name, path: '', size: file.size }
  const data = new Uint8Array(await file.arrayBuffer())
  const task = getDocument({ ...commonOptions, data })
  return Object.assign(record, await settle(task, Promise.withResolvers(), requestPassword))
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
  const worker = earlyWorkers.get(doc)
  if (worker) endEarlyWorker(worker)
  earlyWorkers.delete(doc)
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
