// Stands in for the desktop host inside the test browser, where the real one
// cannot run: serves registered files from memory and records every command.
import { HostError } from '../../common/hostError.js'
import { MAX_READ_BYTES } from '../loading/rangeTransport.js'

// `files`: path → bytes. `answer(bytes, index)` may change what the index-th
// read returns (a short or an empty answer).
export function hostDouble(files, { answer } = {}) {
  const calls = []
  const reads = []
  const registered = new Map()
  async function host(command, args) {
    calls.push(command)
    if (command === 'register_pdf') {
      const bytes = files[args.path]
      if (!bytes) throw new HostError('文件不存在或无法访问，请重新选择文件。')
      const id = crypto.randomUUID()
      registered.set(id, bytes)
      return { id, name: args.path.split('/').pop(), size: bytes.length, path: args.path }
    }
    if (command === 'read_pdf_chunk') {
      const bytes = registered.get(args.id)
      if (!bytes) throw new HostError('文档已关闭。')
      const length = Math.min(args.length, MAX_READ_BYTES)
      const served = bytes.slice(args.offset, args.offset + length)
      reads.push({ offset: args.offset, length: args.length })
      return answer ? answer(served, reads.length - 1) : served
    }
    if (command === 'close_pdf') {
      registered.delete(args.id)
      return null
    }
    throw new Error(`unexpected command ${command}`)
  }
  const bytesRead = () => reads.reduce((sum, read) => sum + Math.min(read.length, MAX_READ_BYTES), 0)
  return { host, calls, reads, registered, bytesRead }
}

export async function corpusFile(name) {
  const response = await fetch(`/@fs${import.meta.env.VEXA_CORPUS_DIR}/${name}`)
  if (!response.ok) throw new Error(`corpus file ${name}: ${response.status}`)
  return new Uint8Array(await response.arrayBuffer())
}
