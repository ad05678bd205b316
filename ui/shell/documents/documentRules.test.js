import { describe, expect, it } from 'vitest'
import {
  canDrain,
  cycledSlot,
  documentIdentity,
  neighbourAfterClose,
  pathKey,
  pdfItems,
  sameDocument,
  sourceName,
  withRecentEntry,
} from './documentRules.js'

describe('pathKey', () => {
  it.each([
    ['/home/a/report.pdf', '/home/a/report.pdf'],
    ['/home//a///report.pdf', '/home/a/report.pdf'],
    ['/home/./a/./report.pdf', '/home/a/report.pdf'],
    ['/home/a/../a/report.pdf', '/home/a/../a/report.pdf'],
    ['/home/a/Report.pdf', '/home/a/Report.pdf'],
    ['docs/./x.pdf', 'docs/x.pdf'],
    ['/', '/'],
  ])('%j has the key %j', (path, key) => {
    expect(pathKey(path)).toBe(key)
  })
})

describe('file names', () => {
  it.each([
    ['/home/a/报告.pdf', '报告.pdf'],
    ['C:\\docs\\a.PDF', 'a.PDF'],
    [new File([''], 'b.pdf'), 'b.pdf'],
  ])('%j is shown as %j', (source, name) => {
    expect(sourceName(source)).toBe(name)
  })

  it('keeps only PDF paths and files, in any letter case', () => {
    const text = new File(['x'], 'notes.txt')
    const upper = new File(['x'], 'SCAN.PDF')
    expect(pdfItems(['/a.pdf', '/b.pdf.txt', text, upper, '/c.Pdf', '/pdf'])).toEqual(['/a.pdf', upper, '/c.Pdf'])
  })
})

describe('sameDocument', () => {
  const identity = documentIdentity({ size: 2048, pdf: { fingerprints: ['aa', 'bb'] } })
  it('describes a document by its fingerprints and size', () => {
    expect(identity).toEqual({ fingerprint: 'aa', revision: '["bb",2048]' })
    expect(documentIdentity({ size: 5, pdf: { fingerprints: ['aa', null] } }).revision).toBe('[null,5]')
  })
  it.each([
    [{ fingerprint: 'aa', revision: '["bb",2048]' }, true],
    [{ fingerprint: 'aa' }, true],
    [{ fingerprint: 'aa', revision: '["bb",2049]' }, false],
    [{ fingerprint: 'ab', revision: '["bb",2048]' }, false],
    [{ fingerprint: '', revision: '["bb",2048]' }, false],
    [{ revision: '["bb",2048]' }, false],
  ])('%j belongs: %s', (record, expected) => {
    expect(sameDocument(record, identity)).toBe(expected)
  })
  it('never matches a document without fingerprint', () => {
    const none = documentIdentity({ size: 1, pdf: { fingerprints: [] } })
    expect(sameDocument({ fingerprint: '' }, none)).toBe(false)
  })
})

describe('withRecentEntry', () => {
  const entry = (path, n = 0) => ({ name: path, path, n })
  it('puts the entry first, once per path key, at most 12', () => {
    const list = Array.from({ length: 12 }, (_, i) => entry(`/d/${i}.pdf`))
    const next = withRecentEntry(list, entry('/d//5.pdf', 1))
    expect(next.map((e) => e.path)).toEqual([
      '/d//5.pdf',
      ...[0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11].map((i) => `/d/${i}.pdf`),
    ])
    const longer = withRecentEntry(list, entry('/d/new.pdf'))
    expect(longer).toHaveLength(12)
    expect(longer[0].path).toBe('/d/new.pdf')
    expect(longer.at(-1).path).toBe('/d/10.pdf')
  })
  it('keeps names that differ only in letter case apart', () => {
    expect(withRecentEntry([entry('/d/a.pdf')], entry('/d/A.pdf'))).toHaveLength(2)
  })
})

describe('tab order rules', () => {
  const [a, b, c] = ['a', 'b', 'c']
  it.each([
    ['the right neighbour takes the place', [a, c], 1, c],
    ['the left one when the last closed', [a, b], 2, b],
    ['none after the only tab', [], 0, null],
    ['the first when the first closed', [b, c], 0, b],
  ])('%s', (_, remaining, index, expected) => {
    expect(neighbourAfterClose(remaining, index)).toBe(expected)
  })

  it.each([
    [[a, b, c], c, 1, a],
    [[a, b, c], a, -1, c],
    [[a, b, c], b, 1, c],
    [[a, b, c], null, -1, c],
    [[a, b, c], null, 1, b],
    [[], null, 1, null],
  ])('%j from %j by %i gives %j', (list, active, step, expected) => {
    expect(cycledSlot(list, active, step)).toBe(expected)
  })
})

describe('canDrain', () => {
  const free = { ready: true, pending: 1, busy: false, settingsOpen: false, unmounted: false }
  it.each([
    [{}, true],
    [{ ready: false }, false],
    [{ pending: 0 }, false],
    [{ busy: true }, false],
    [{ settingsOpen: true }, false],
    [{ unmounted: true }, false],
  ])('%j → %s', (change, expected) => {
    expect(canDrain({ ...free, ...change })).toBe(expected)
  })
})
