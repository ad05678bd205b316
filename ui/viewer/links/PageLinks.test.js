// The links of a drawn page in a real browser: where they lie over the page
// at any zoom and rotation, which of them take the pointer, what a click on
// each hands to the reader, and that text can still be selected beside them.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest'
import { closePdfDocument, openPdfDocument } from '../loading/documents.js'
import PdfPage from '../surface/PdfPage.vue'
import { mount } from '../test-support/mount.js'
import { createLinkService } from './linkService.js'
import { LINKS, makeLinkedPdf } from './test-support/linkedPdf.js'

let doc
beforeAll(async () => {
  doc = await openPdfDocument(new File([makeLinkedPdf()], 'linked.pdf'), () => Promise.reject(new Error('none')))
})
afterAll(() => closePdfDocument(doc))

// A link service whose reader records what it is asked to do.
function recordingLinks() {
  const calls = []
  const service = createLinkService({
    goToDestination: (dest) => calls.push(['goToDestination', dest]),
    executeNamedAction: (action) => calls.push(['executeNamedAction', action]),
    openWebLink: (url) => calls.push(['openWebLink', url]),
  })
  return { calls, service }
}

async function drawn(props) {
  const surface = mount(PdfPage, { pdf: doc.pdf, page: 1, ...props })
  await vi.waitFor(
    () => expect(surface.element.querySelectorAll('.annotationLayer section').length).toBeGreaterThan(0),
    { timeout: 20000 },
  )
  return surface
}

// What lies on screen at the middle of link `name`'s box, for the page shown
// at `scale` and `rotation`.
async function elementAtLink(surface, name, scale, rotation = 0) {
  const [x1, y1, x2, y2] = LINKS[name].rect
  const page = await doc.pdf.getPage(1)
  const [x, y] = page.getViewport({ scale, rotation }).convertToViewportPoint((x1 + x2) / 2, (y1 + y2) / 2)
  const canvas = surface.element.querySelector('canvas').getBoundingClientRect()
  return document.elementFromPoint(canvas.left + x, canvas.top + y)
}

const isLink = (element) => element?.matches('.annotationLayer .linkAnnotation > a') ?? false

describe('the links of a page', () => {
  let surface
  let recorded
  beforeAll(async () => {
    recorded = recordingLinks()
    surface = await drawn({ scale: 0.6, links: recorded.service })
  })
  afterAll(() => surface.unmount())

  it.each([
    ['a place by explicit array', 'place', ['goToDestination', [expect.anything(), { name: 'XYZ' }, 0, 396, null]]],
    ['a named place', 'named', ['goToDestination', 'chapter']],
    ['a link over the text', 'overText', ['goToDestination', [expect.anything(), { name: 'Fit' }]]],
    ['the next page', 'next', ['executeNamedAction', 'NextPage']],
    ['the last page', 'last', ['executeNamedAction', 'LastPage']],
    ['a web address', 'web', ['openWebLink', 'https://example.com/vexa?links=1']],
    ['a mail address', 'mail', ['openWebLink', 'mailto:reader@example.com']],
  ])('takes the pointer with a hand over %s and hands a click to the reader', async (_, name, call) => {
    const target = await elementAtLink(surface, name, 0.6)
    expect(isLink(target)).toBe(true)
    expect(getComputedStyle(target).cursor).toBe('pointer')
    recorded.calls.length = 0
    target.click()
    expect(recorded.calls).toEqual([call])
  })

  it.each([
    ['a local file', 'file'],
    ['a script address', 'script'],
    ['a script action', 'scriptAction'],
  ])('is no link over %s: a click there reaches nothing', async (_, name) => {
    const target = await elementAtLink(surface, name, 0.6)
    expect(isLink(target)).toBe(false)
    expect(getComputedStyle(target).cursor).not.toBe('pointer')
    recorded.calls.length = 0
    target.click()
    expect(recorded.calls).toEqual([])
  })

  it('leaves the text beside a link to the text layer, so that it can be selected', () => {
    // "e" of "Page 1", whose first two letters lie under a link; the text
    // starts at 72 pt and its base line is at 696 pt.
    const canvas = surface.element.querySelector('canvas').getBoundingClientRect()
    const target = document.elementFromPoint(canvas.left + 135 * 0.6, canvas.top + (792 - 703) * 0.6)
    expect(target.closest('.textLayer')).not.toBeNull()
    expect(target.textContent).toContain('Page 1')
  })

  it('keeps no address on a link that could take the view away from the page', () => {
    const hrefs = [...surface.element.querySelectorAll('.annotationLayer a[href]')].map((a) => a.getAttribute('href'))
    expect(hrefs.length).toBe(7)
    expect(new Set(hrefs)).toEqual(new Set(['#']))
  })
})

describe('links at another zoom and rotation, and in thumbnails', () => {
  it.each([
    [0.5, 90],
    [0.45, 180],
    [0.4, 270],
  ])('lie over their boxes at %s × and %s°', async (scale, rotation) => {
    const recorded = recordingLinks()
    const surface = await drawn({ scale, rotation, links: recorded.service })
    try {
      for (const name of ['web', 'place', 'next'])
        expect(isLink(await elementAtLink(surface, name, scale, rotation))).toBe(true)
      expect(isLink(await elementAtLink(surface, 'file', scale, rotation))).toBe(false)
      ;(await elementAtLink(surface, 'web', scale, rotation)).click()
      expect(recorded.calls).toEqual([['openWebLink', 'https://example.com/vexa?links=1']])
    } finally {
      await surface.unmount()
    }
  })

  it('gives a thumbnail no links', async () => {
    const surface = mount(PdfPage, { pdf: doc.pdf, page: 1, thumbnail: true, links: recordingLinks().service })
    try {
      await vi.waitFor(() => expect(surface.element.querySelector('canvas').width).toBeGreaterThan(0))
      expect(surface.element.querySelector('.annotationLayer')).toBeNull()
    } finally {
      await surface.unmount()
    }
  })
})
