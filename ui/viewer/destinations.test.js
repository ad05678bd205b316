// Where destinations lead in a real document, and where in its page box the
// view's top edge falls.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { offsetInPage, resolveDestination } from './destinations.js'
import { closePdfDocument, openPdfDocument } from './loading/documents.js'
import { withOutline } from './panel/test-support/withOutline.js'
import { makePdf } from './test-support/makePdf.js'

let doc
beforeAll(async () => {
  const bytes = withOutline(makePdf({ pages: 5 }), (pageRef) => ({
    items: [],
    names: { top: `[${pageRef(2)} /XYZ 72 600 0]`, band: `[${pageRef(3)} /FitH 300]` },
  }))
  doc = await openPdfDocument(new File([bytes], 'places.pdf'), () => Promise.reject(new Error('none')))
})
afterAll(() => closePdfDocument(doc))

describe('resolveDestination', () => {
  const ref = async (page) => (await doc.pdf.getPage(page)).ref
  it.each([
    ['a name with XYZ', () => 'top', { index: 1, top: 600 }],
    ['a name with FitH', () => 'band', { index: 2, top: 300 }],
    ['XYZ without a top', async () => [await ref(4), { name: 'XYZ' }, 10, null, null], { index: 3, top: null }],
    ['FitBH', async () => [await ref(2), { name: 'FitBH' }, 500], { index: 1, top: 500 }],
    ['FitR', async () => [await ref(5), { name: 'FitR' }, 10, 20, 300, 400], { index: 4, top: 400 }],
    ['Fit', async () => [await ref(5), { name: 'Fit' }], { index: 4, top: null }],
    ['FitV, whose number is a left edge', async () => [await ref(5), { name: 'FitV' }, 250], { index: 4, top: null }],
    ['a zero-based index', () => [2, { name: 'XYZ' }, 0, 700, null], { index: 2, top: 700 }],
    ['an undefined name', () => 'nowhere', null],
    ['no destination', () => null, null],
  ])('%s', async (_, dest, expected) => {
    expect(await resolveDestination(doc.pdf, await dest())).toEqual(expected)
  })
})

describe('offsetInPage', () => {
  // A 612 × 792 pt page: a top edge y points up from the bottom lies
  // (792 − y) / 792 down the box when upright, y / 792 when upside down.
  let page
  beforeAll(async () => {
    page = await doc.pdf.getPage(1)
  })
  it.each([
    [0, 792, 0],
    [0, 396, 0.5],
    [0, 198, 0.75],
    [0, 0, 1],
    [0, 900, 0],
    [0, -50, 1],
    [180, 198, 0.25],
    [180, 792, 1],
    [90, 198, 0],
    [270, 396, 0],
    [0, null, 0],
  ])('at %i°, top %j: %f', (rotation, top, offset) => {
    for (const scale of [1, 2.5])
      expect(offsetInPage(page.getViewport({ scale, rotation }), top)).toBeCloseTo(offset, 6)
  })
})
