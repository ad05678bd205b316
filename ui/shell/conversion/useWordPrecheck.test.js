import { effectScope, markRaw, nextTick, ref, shallowRef } from 'vue'
import { afterEach, describe, expect, it } from 'vitest'
import { commonOptions, getDocument } from '../../viewer/pdfjs.js'
import { corpusFile } from '../../viewer/test-support/hostDouble.js'
import { makePdf } from '../../viewer/test-support/makePdf.js'
import { useWordPrecheck } from './useWordPrecheck.js'

const poll = (read) => expect.poll(read, { timeout: 15000 })
const tasks = []
let scope
afterEach(async () => {
  scope?.stop()
  await Promise.all(tasks.splice(0).map((task) => task.destroy()))
})

async function loaded(data) {
  const open = () => {
    const task = getDocument({ ...commonOptions, data: data.slice() })
    tasks.push(task)
    return task
  }
  return markRaw({ id: crypto.randomUUID(), pdf: await open().promise, openCopy: async () => open() })
}

// A document whose pages answer at once with one text item, and that records
// which pages were asked for; `gate(number)` may hold a page back.
function recordingDoc(pageCount, { gate } = {}) {
  const asked = []
  const pdf = {
    numPages: pageCount,
    async getPage(number) {
      asked.push(number)
      await gate?.(number)
      return {
        rotate: 0,
        cleanup() {},
        getTextContent: async () => ({ items: [{ str: 'x', dir: 'ltr', transform: [1, 0, 0, 1, 0, 0] }] }),
      }
    },
  }
  // Its copies are the document itself: what is asked of them is what counts.
  const openCopy = async () => ({ promise: Promise.resolve(pdf), destroy: async () => {} })
  return { doc: markRaw({ id: crypto.randomUUID(), pdf, openCopy }), asked }
}

function start(doc, mode = 'word') {
  const state = { activeDoc: shallowRef(doc), mode: ref(mode) }
  scope = effectScope()
  return { ...state, ...scope.run(() => useWordPrecheck(state)) }
}

describe('the Word precheck', () => {
  it('sorts the pages by their text layers and lists the ones it could not read', async () => {
    const doc = await loaded(
      makePdf({ pages: [{ text: 'One' }, { text: null }, { text: 'Three', rotate: 180 }, {}, { text: null }] }),
    )
    const openCopy = doc.openCopy
    // Page 4 fails to load, as in a damaged file.
    doc.openCopy = async () => {
      const copy = await openCopy()
      const pdf = await copy.promise
      const damaged = {
        numPages: pdf.numPages,
        getPage: (number) => (number === 4 ? Promise.reject(new Error('bad page')) : pdf.getPage(number)),
      }
      return { promise: Promise.resolve(damaged), destroy: () => copy.destroy() }
    }
    const check = start(doc)
    await poll(() => check.ready.value).toBe(true)
    expect({ ...check.report.value }).toEqual({ checked: 5, text: [1, 3], images: [2, 5], rotated: [3], unknown: [4] })
    expect(check.imageOnly.value).toBe(false)
  })

  it('calls a document without any text layer image-only', async () => {
    const check = start(await loaded(await corpusFile('scanned-imageonly-form-damaged.pdf')))
    await poll(() => check.ready.value).toBe(true)
    expect(check.report.value.text).toEqual([])
    expect(check.report.value.unknown).toEqual([])
    expect(check.imageOnly.value).toBe(true)
  })

  it('lets other work run after every eighth page', async () => {
    // A timer that keeps counting turns of the event loop while the scan runs.
    let turns = 0
    const tick = () => {
      turns += 1
      if (turns < 5) setTimeout(tick, 0)
    }
    const turnsAtPage = []
    const { doc } = recordingDoc(20, { gate: () => turnsAtPage.push(turns) })
    const check = start(doc)
    setTimeout(tick, 0)
    await poll(() => check.ready.value).toBe(true)
    expect(turnsAtPage).toEqual([...Array(8).fill(0), ...Array(8).fill(1), ...Array(4).fill(2)])
  })

  it('stops a scan when the mode changes, starts over on return and keeps a finished report', async () => {
    let release
    const held = new Promise((resolve) => {
      release = resolve
    })
    const { doc, asked } = recordingDoc(12, { gate: (number) => (number === 3 ? held : undefined) })
    const check = start(doc)
    await poll(() => check.report.value?.checked).toBe(2)
    check.mode.value = 'images'
    await nextTick()
    expect(check.report.value).toBeNull()
    release()
    await new Promise((resolve) => setTimeout(resolve, 20))
    expect(asked).toEqual([1, 2, 3])

    check.mode.value = 'word'
    await poll(() => check.ready.value).toBe(true)
    expect(asked.slice(3)).toEqual(Array.from({ length: 12 }, (_, index) => index + 1))
    const finished = check.report.value

    check.mode.value = 'compress'
    await nextTick()
    check.mode.value = 'word'
    await nextTick()
    expect(check.report.value).toBe(finished)
    expect(check.ready.value).toBe(true)
    expect(asked).toHaveLength(15)
  })

  it('follows the active document and shows nothing without one', async () => {
    const first = recordingDoc(3)
    const second = recordingDoc(2)
    const check = start(first.doc)
    await poll(() => check.ready.value).toBe(true)
    check.activeDoc.value = second.doc
    await poll(() => check.report.value?.checked).toBe(2)
    expect(check.pageCount.value).toBe(2)
    check.activeDoc.value = null
    await nextTick()
    expect([check.report.value, check.ready.value]).toEqual([null, false])
  })
})
