// A real Reader on generated documents, as the reader's tests mount it: the
// documents opened through the loader, the Reader mounted and waited for,
// and everything closed again after each test.
import { afterEach, expect, vi } from 'vitest'
import { closePdfDocument, openPdfDocument } from '../../loading/documents.js'
import { makePdf } from '../../test-support/makePdf.js'
import { mount } from '../../test-support/mount.js'
import Reader from '../Reader.vue'

const opened = []
const mounted = []
afterEach(async () => {
  await Promise.all(mounted.splice(0).map((reader) => reader.unmount()))
  await Promise.all(opened.splice(0).map(closePdfDocument))
})

const madeFiles = new Map()
function madeFile(pages) {
  const key = JSON.stringify(pages)
  if (!madeFiles.has(key)) madeFiles.set(key, makePdf({ pages }))
  return madeFiles.get(key)
}

// `source`: makePdf's count or list of pages, or the bytes of a file.
export async function openDocument(source) {
  const bytes = source instanceof Uint8Array ? source : madeFile(source)
  const doc = await openPdfDocument(new File([bytes], 'test.pdf'), () => Promise.reject(new Error('none')))
  opened.push(doc)
  return doc
}

// Mounts a Reader without waiting for it.
export function mountReaderNow(doc, initial, size = { width: 900, height: 700 }) {
  const reader = mount(Reader, { doc, initial }, size)
  mounted.push(reader)
  return reader
}

// Mounts a Reader and waits until it is ready (its first position report).
export async function mountReader(doc, initial, size) {
  const reader = mountReaderNow(doc, initial, size)
  await vi.waitFor(() => expect(reader.named('onPosition').length).toBeGreaterThan(0))
  return reader
}

// Unmounts a reader before the test ends, as the shell does when it makes another.
export async function unmountReader(reader) {
  mounted.splice(mounted.indexOf(reader), 1)
  await reader.unmount()
}

export const viewportOf = (reader) => reader.element.querySelector('.pages-viewport')
export const lastPosition = (reader) => reader.named('onPosition').at(-1)[1]

export function key(init) {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init })
  document.dispatchEvent(event)
  return event
}
