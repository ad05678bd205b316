import { afterEach, describe, expect, it } from 'vitest'
import { closePdfDocument, openPdfDocument } from '../loading/documents.js'
import { makePdf } from '../test-support/makePdf.js'
import { MarkStore } from './MarkStore.js'
import { fillStorage } from './test-support/fullStorage.js'

// The fields of a loaded document that the store reads.
const docOf = (name, first, second = null, size = 1000) => ({ name, size, pdf: { fingerprints: [first, second] } })
const report = docOf('Report.pdf', 'aa', 'bb', 5000)
const reportKey = 'vexa-marks-v1/["aa","bb",5000]'
const reportV2 = docOf('report.PDF', 'aa', 'cc', 5200)
const reportV2Key = 'vexa-marks-v1/["aa","cc",5200]'
const reportV3 = docOf('REPORT.pdf', 'dd', null, 300)
const reportV3Key = 'vexa-marks-v1/["dd",null,300]'
const nameKey = 'vexa-marked-name/report.pdf'

const mark = (id, page = 1) => ({ id, kind: 'highlight', page, parts: [], quote: id, label: '', position: {} })

const storedKeys = () => Object.keys(localStorage).filter((key) => key.startsWith('vexa-mark'))
const stored = (key) => JSON.parse(localStorage.getItem(key))

afterEach(() => {
  for (const key of storedKeys()) localStorage.removeItem(key)
})

function storeFor(doc, storage) {
  const failures = []
  const store = new MarkStore(doc, () => failures.push('failed'), storage)
  return { store, failures }
}

// Local storage as it is, except for the one call that refuses. A stand-in,
// since a browser's storage cannot be made unreadable from a page.
function refusing(method, onlyKey) {
  return {
    getItem: (key) => {
      if (method === 'getItem' && (!onlyKey || key === onlyKey)) throw new DOMException('refused', 'SecurityError')
      return localStorage.getItem(key)
    },
    setItem: (key, text) => {
      if (method === 'setItem' && (!onlyKey || key === onlyKey)) throw new DOMException('full', 'QuotaExceededError')
      localStorage.setItem(key, text)
    },
    removeItem: (key) => localStorage.removeItem(key),
  }
}

describe('MarkStore loading', () => {
  const good = mark('a')
  it.each([
    ['nothing stored', null, [], false],
    ['an empty list', '[]', [], false],
    ['records of which some fail the check', JSON.stringify([good, { id: 1 }, null, mark('b', 2.5)]), [good], false],
    ['text that is not JSON', '[{"id":', [], true],
    ['an object', '{"id":"a","parts":[],"page":1}', [], true],
    ['null', 'null', [], true],
    ['a text', '"marks"', [], true],
  ])('%s', (_, text, marks, fails) => {
    if (text !== null) localStorage.setItem(reportKey, text)
    const { store, failures } = storeFor(report)
    expect(store.marks.value).toEqual(marks)
    expect(failures).toEqual(fails ? ['failed'] : [])
    expect(store.undo.value).toEqual([])
  })

  it('reports storage that cannot be read', () => {
    localStorage.setItem(reportKey, JSON.stringify([good]))
    const { store, failures } = storeFor(report, refusing('getItem'))
    expect(failures).toEqual(['failed'])
    expect(store.marks.value).toEqual([])
  })

  it('keeps the marks read before a failure of the name index', () => {
    localStorage.setItem(reportKey, JSON.stringify([good]))
    const { store, failures } = storeFor(report, refusing('getItem', nameKey))
    expect(failures).toEqual(['failed'])
    expect(store.marks.value).toEqual([good])
    expect(store.otherVersion.value).toBe(false)
  })

  it("keys a real document by its pdf.js fingerprints and byte size, and its name's lower case", async () => {
    const bytes = makePdf({ pages: 1 })
    const doc = await openPdfDocument(new File([bytes], 'Annual REPORT.pdf'), () => Promise.reject(new Error()))
    try {
      const { store } = storeFor(doc)
      store.commit([mark('a')])
      const [first, second] = doc.pdf.fingerprints
      expect(first).toMatch(/^[0-9a-f]{32}$/)
      expect(second).toBeNull()
      const key = `vexa-marks-v1/["${first}",null,${bytes.length}]`
      expect(stored(key)).toEqual([mark('a')])
      expect(stored('vexa-marked-name/annual report.pdf')).toEqual([key])
    } finally {
      await closePdfDocument(doc)
    }
  })
})

describe('the other-version flag', () => {
  it.each([
    ['no index', null, {}, false],
    ['only this document', [reportKey], { [reportKey]: [mark('a')] }, false],
    ['another version with marks', [reportV2Key], { [reportV2Key]: [mark('b')] }, true],
    ['another version whose marks key is gone', [reportV2Key], {}, false],
    ['another version whose list is empty', [reportV2Key], { [reportV2Key]: [] }, false],
    ['entries that are no mark keys', [7, null, 'vexa-recent'], { 'vexa-recent': [mark('x')] }, false],
    ['an index that is no list', { key: reportV2Key }, { [reportV2Key]: [mark('b')] }, false],
  ])('%s', (_, index, lists, other) => {
    if (index !== null) localStorage.setItem(nameKey, JSON.stringify(index))
    for (const [key, list] of Object.entries(lists)) localStorage.setItem(key, JSON.stringify(list))
    const { store, failures } = storeFor(report)
    expect(store.otherVersion.value).toBe(other)
    expect(failures).toEqual([])
  })

  it('counts a version without marks of its own when another has marks', () => {
    storeFor(reportV2).store.commit([mark('b')])
    expect(storeFor(report).store.otherVersion.value).toBe(true)
  })

  it('lets two versions of «Report.pdf» with marks each see the other', () => {
    storeFor(report).store.commit([mark('a')])
    storeFor(reportV2).store.commit([mark('b')])
    expect(stored(nameKey)).toEqual([reportKey, reportV2Key])
    expect(storeFor(report).store.otherVersion.value).toBe(true)
    expect(storeFor(reportV2).store.otherVersion.value).toBe(true)
  })
})

describe('MarkStore commit', () => {
  it('keeps the name index in the order of the last change that left each version with marks', () => {
    const steps = [
      [report, [mark('a')], [reportKey]],
      [reportV2, [mark('b')], [reportKey, reportV2Key]],
      [reportV3, [mark('c')], [reportKey, reportV2Key, reportV3Key]],
      [report, [mark('a'), mark('d')], [reportV2Key, reportV3Key, reportKey]],
      [reportV2, [], [reportV3Key, reportKey]],
      [reportV3, [], [reportKey]],
      [report, [], null],
    ]
    for (const [doc, list, index] of steps) {
      expect(storeFor(doc).store.commit(list)).toBe(true)
      expect(stored(nameKey)).toEqual(index)
    }
    expect(storedKeys()).toEqual([])
  })

  it('writes the list under its key, and removes the key when the list is empty', () => {
    const { store } = storeFor(report)
    store.commit([mark('a'), mark('b')])
    expect(stored(reportKey)).toEqual([mark('a'), mark('b')])
    expect(store.marks.value).toEqual([mark('a'), mark('b')])
    store.commit([])
    expect(localStorage.getItem(reportKey)).toBeNull()
    expect(store.marks.value).toEqual([])
  })

  it('drops index entries that are no longer marked while it rewrites the index', () => {
    localStorage.setItem(nameKey, JSON.stringify([reportV2Key, 12, reportV3Key]))
    localStorage.setItem(reportV3Key, JSON.stringify([mark('c')]))
    storeFor(report).store.commit([mark('a')])
    expect(stored(nameKey)).toEqual([reportV3Key, reportKey])
  })

  it('removes both keys when the last mark goes and no other version has marks', () => {
    const { store } = storeFor(report)
    store.commit([mark('a')])
    store.commit([])
    expect(storedKeys()).toEqual([])
  })

  it('leaves the other version in the index when the last mark goes', () => {
    storeFor(reportV2).store.commit([mark('b')])
    const { store } = storeFor(report)
    store.commit([mark('a')])
    store.commit([])
    expect(storedKeys().sort()).toEqual([nameKey, reportV2Key].sort())
    expect(stored(nameKey)).toEqual([reportV2Key])
  })

  it('keeps 20 earlier lists of 21 changes, and 20 undos give the list after the first change', () => {
    const { store } = storeFor(report)
    const lists = Array.from({ length: 21 }, (_, index) =>
      Array.from({ length: index + 1 }, (__, at) => mark(`m${at}`)),
    )
    for (const list of lists) expect(store.commit(list)).toBe(true)
    expect(store.undo.value).toHaveLength(20)
    expect(store.undo.value[0]).toEqual(lists[0])
    expect(store.undo.value.at(-1)).toEqual(lists[19])
    for (let step = 0; step < 20; step += 1) expect(store.revert()).toBe(true)
    expect(store.marks.value).toEqual(lists[0])
    expect(stored(reportKey)).toEqual(lists[0])
    expect(store.undo.value).toEqual([])
    expect(store.revert()).toBe(false)
    expect(store.marks.value).toEqual(lists[0])
  })

  it('undoes a creation by taking the mark out, and a deletion by putting it back in its old place', () => {
    const { store } = storeFor(report)
    store.commit([mark('a'), mark('b'), mark('c')])
    store.commit([mark('a'), mark('c')])
    expect(store.revert()).toBe(true)
    expect(store.marks.value.map((each) => each.id)).toEqual(['a', 'b', 'c'])
    store.commit([...store.marks.value, mark('d')])
    expect(store.revert()).toBe(true)
    expect(store.marks.value.map((each) => each.id)).toEqual(['a', 'b', 'c'])
    expect(stored(reportKey).map((each) => each.id)).toEqual(['a', 'b', 'c'])
  })

  it('does not record undo when told not to', () => {
    const { store } = storeFor(report)
    store.commit([mark('a')], false)
    expect(store.undo.value).toEqual([])
  })

  it('reports a full storage and changes nothing', () => {
    const { store, failures } = storeFor(report)
    store.commit([mark('a')])
    const full = fillStorage()
    try {
      expect(store.commit([mark('a'), mark('b')])).toBe(false)
    } finally {
      full.release()
    }
    expect(failures).toEqual(['failed'])
    expect(store.marks.value).toEqual([mark('a')])
    expect(store.undo.value).toEqual([[]])
    expect(stored(reportKey)).toEqual([mark('a')])
    expect(stored(nameKey)).toEqual([reportKey])
  })

  it('puts the earlier list back when the name index cannot be written', () => {
    localStorage.setItem(reportKey, JSON.stringify([mark('a')]))
    const { store, failures } = storeFor(report, refusing('setItem', nameKey))
    expect(store.commit([mark('a'), mark('b')])).toBe(false)
    expect(failures).toEqual(['failed'])
    expect(stored(reportKey)).toEqual([mark('a')])
    expect(store.marks.value).toEqual([mark('a')])
    expect(localStorage.getItem(nameKey)).toBeNull()
  })

  it('keeps the list and the step of an undo that a full storage refuses', () => {
    const { store, failures } = storeFor(report)
    store.commit([mark('a'), mark('b')])
    // Undoing the deletion needs more room than the list holds now.
    store.commit([mark('a')])
    const full = fillStorage()
    try {
      expect(store.revert()).toBe(false)
    } finally {
      full.release()
    }
    expect(failures).toEqual(['failed'])
    expect(store.marks.value).toEqual([mark('a')])
    expect(store.undo.value).toEqual([[], [mark('a'), mark('b')]])
    expect(stored(reportKey)).toEqual([mark('a')])
  })
})
