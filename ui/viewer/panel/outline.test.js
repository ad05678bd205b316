import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest'
import { reactive } from 'vue'
import { language } from '../../common/i18n.js'
import { closePdfDocument, openPdfDocument } from '../loading/documents.js'
import { coercePage } from '../reader/pages.js'
import { makeOutlinedPdf } from './test-support/outlinedPdf.js'
import { openOutlineEntry } from './openOutlineEntry.js'
import { resolveDestination } from '../destinations.js'
import { readOutline } from './outline.js'

let doc
let entries
beforeAll(async () => {
  doc = await openPdfDocument(new File([makeOutlinedPdf()], 'outlined.pdf'), () => Promise.reject(new Error('none')))
  entries = await readOutline(doc.pdf)
})
afterAll(() => closePdfDocument(doc))

const entryTitled = (title) => entries.find((entry) => entry.title === title)

describe('the outline of a real document', () => {
  it('lists the entries depth first with their levels', () => {
    expect(entries.map(({ title, depth }) => [title, depth])).toEqual([
      ['第一章 Introduction', 0],
      ['A section on page 5', 1],
      ['Index 11 of ten pages', 1],
      ['Project website', 0],
      ['Undefined name', 0],
      ['Not a page', 0],
    ])
  })

  it.each([
    ['a named destination', '第一章 Introduction', 2],
    ['an array with a page reference', 'A section on page 5', 4],
    ['an array with a zero-based index', 'Index 11 of ten pages', 11],
    ['a web link', 'Project website', null],
    ['a name the document does not define', 'Undefined name', null],
  ])('resolves %s', async (_, title, expected) => {
    expect((await resolveDestination(doc.pdf, entryTitled(title).dest))?.index ?? null).toBe(expected)
  })

  it('rejects a reference to an object that is not a page', async () => {
    await expect(resolveDestination(doc.pdf, entryTitled('Not a page').dest)).rejects.toThrow()
  })
})

describe('following an outline entry', () => {
  const saved = language.value
  afterEach(() => {
    language.value = saved
  })

  // Stands in for the reader's operations and records them; the reader's
  // `goToPage` clamps the page as it does.
  function reader() {
    const calls = []
    const view = reactive({ page: 1 })
    return {
      calls,
      view,
      ended: () => false,
      pushBack: () => calls.push(['pushBack', view.page]),
      clearReveal: () => calls.push(['clearReveal']),
      goToPage: async (page) => {
        view.page = coercePage(page, doc.pdf.numPages)
        calls.push(['goToPage', page])
      },
      error: (message) => calls.push(['error', message]),
    }
  }

  it.each([
    ['a named destination', '第一章 Introduction', 3],
    ['a page reference', 'A section on page 5', 5],
    ['index 11 of ten pages: the last page', 'Index 11 of ten pages', 10],
  ])('keeps the place, then goes to the page of %s', async (_, title, page) => {
    const target = reader()
    await openOutlineEntry(doc.pdf, entryTitled(title).dest, target)
    expect(target.calls.map(([call]) => call)).toEqual(['pushBack', 'clearReveal', 'goToPage'])
    expect(target.calls[0]).toEqual(['pushBack', 1])
    expect(target.view.page).toBe(page)
  })

  it.each([
    ['a web link', 'Project website'],
    ['an undefined name', 'Undefined name'],
  ])('does nothing, without a message, for %s', async (_, title) => {
    const target = reader()
    await openOutlineEntry(doc.pdf, entryTitled(title).dest, target)
    expect(target.calls).toEqual([])
  })

  it.each([
    ['zh', '此目录项无法定位。'],
    ['en', 'This bookmark has no destination.'],
  ])('reports a failed lookup (%s) and stays in place', async (lang, message) => {
    language.value = lang
    const target = reader()
    await openOutlineEntry(doc.pdf, entryTitled('Not a page').dest, target)
    expect(target.calls).toEqual([['error', message]])
  })

  it('does nothing once the reader has ended', async () => {
    const target = { ...reader(), ended: () => true }
    await openOutlineEntry(doc.pdf, entryTitled('Not a page').dest, target)
    await openOutlineEntry(doc.pdf, entryTitled('A section on page 5').dest, target)
    expect(target.calls).toEqual([])
  })
})
