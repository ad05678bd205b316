import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, onMounted } from 'vue'
import { closePdfDocument, openPdfDocument } from '../loading/documents.js'
import PdfPage from '../surface/PdfPage.vue'
import { makePdf } from '../test-support/makePdf.js'
import { mount } from '../test-support/mount.js'
import { useSelection } from './useSelection.js'

// A reader's viewport as far as selections go: real page surfaces in page
// boxes, a blank line among them, and the selection that the marks follow.
// The surfaces are handed over last page first, so that the order of the
// parts must come from sorting.
const PagesWithSelection = defineComponent({
  props: {
    pdf: { type: Object, required: true },
    pages: { type: Number, required: true },
    onReady: { type: Function, required: true },
  },
  setup(props, { expose }) {
    const surfaces = new Map()
    const viewport = { element: null }
    const { selection, listen } = useSelection(
      () => viewport.element,
      () => [...surfaces.values()].reverse(),
    )
    onMounted(listen)
    expose({ current: () => selection.value })
    return () =>
      h('div', { class: 'pages-viewport', ref: (element) => (viewport.element = element) }, [
        h('p', { class: 'blank' }, '   '),
        ...Array.from({ length: props.pages }, (_, index) =>
          h('div', { class: 'pdf-page', style: 'position:relative;width:306px;height:396px' }, [
            h(PdfPage, {
              pdf: props.pdf,
              page: index + 1,
              scale: 0.5,
              ref: (surface) => (surface ? surfaces.set(index + 1, surface) : surfaces.delete(index + 1)),
              onTextReady: () => props.onReady(index + 1),
            }),
          ]),
        ),
      ])
  },
})

const opened = []
const mounted = []
afterEach(async () => {
  document.getSelection().removeAllRanges()
  await Promise.all(mounted.splice(0).map((view) => view.unmount()))
  await Promise.all(opened.splice(0).map(closePdfDocument))
})

async function showPages(pages) {
  const doc = await openPdfDocument(new File([makePdf({ pages })], 'pages.pdf'), () => Promise.reject(new Error()))
  opened.push(doc)
  const ready = new Set()
  const view = mount(PagesWithSelection, { pdf: doc.pdf, pages, onReady: (page) => ready.add(page) })
  mounted.push(view)
  await vi.waitFor(() => expect(ready.size).toBe(pages))
  const runOf = (page) =>
    view.element.querySelectorAll('.pdf-page')[page - 1].querySelector('.textLayer span[role="presentation"]')
  return { view, runOf, selection: () => view.instance.current() }
}

const select = (from, fromOffset, to, toOffset) =>
  document.getSelection().setBaseAndExtent(from, fromOffset, to, toOffset)

describe('the selection in the pages', () => {
  it('gathers one part per page, in page order, in page space', async () => {
    const { runOf, selection } = await showPages(3)
    select(runOf(1).firstChild, 2, runOf(2).firstChild, 3)
    await vi.waitFor(() => expect(selection()).not.toBeNull())
    const { quote, parts } = selection()
    expect(parts.map((part) => part.page)).toEqual([1, 2])
    expect(quote).toBe(document.getSelection().toString().trim())
    expect(quote.startsWith('ge 1')).toBe(true)
    expect(quote.endsWith('Pag')).toBe(true)
    // "Page N" is set in 24 pt Helvetica from x 72 on the baseline 96 pt
    // below the top of a 792 pt page: page space puts it near y 696.
    for (const { rects } of parts) {
      expect(rects).toHaveLength(1)
      const [x1, y1, x2, y2] = rects[0]
      expect(Math.min(y1, y2)).toBeGreaterThan(685)
      expect(Math.max(y1, y2)).toBeLessThan(730)
      expect(Math.min(x1, x2)).toBeGreaterThanOrEqual(71)
    }
    // Page 1 is cut after "Pa", page 2 ends after "Pag".
    expect(Math.min(parts[0].rects[0][0], parts[0].rects[0][2])).toBeGreaterThan(90)
    expect(Math.max(parts[1].rects[0][0], parts[1].rects[0][2])).toBeLessThan(130)
  })

  it.each([
    ['a collapsed selection', ({ runOf }) => select(runOf(1).firstChild, 1, runOf(1).firstChild, 1)],
    // The blank between "Page" and "1" has a box of its own on the page.
    ['the blank between two words', ({ runOf }) => select(runOf(1).firstChild, 4, runOf(1).firstChild, 5)],
    [
      'a blank line of the viewport',
      ({ view }) =>
        select(view.element.querySelector('.blank').firstChild, 0, view.element.querySelector('.blank').firstChild, 3),
    ],
    [
      'a selection that begins outside the viewport',
      ({ view, runOf }) => {
        const outside = document.createElement('p')
        outside.textContent = 'elsewhere'
        view.element.before(outside)
        select(outside.firstChild, 0, runOf(1).firstChild, 4)
      },
    ],
  ])('is none for %s', async (_, make) => {
    const shown = await showPages(2)
    select(shown.runOf(1).firstChild, 0, shown.runOf(1).firstChild, 4)
    await vi.waitFor(() => expect(shown.selection()?.parts).toHaveLength(1))
    make(shown)
    await vi.waitFor(() => expect(shown.selection()).toBeNull())
  })

  it('stops following the selection once the reader has gone', async () => {
    const { view, runOf } = await showPages(1)
    select(runOf(1).firstChild, 0, runOf(1).firstChild, 4)
    await vi.waitFor(() => expect(view.instance.current()).not.toBeNull())
    const { current } = view.instance
    const last = current()
    await mounted.pop().unmount()
    const changed = new Promise((resolve) => document.addEventListener('selectionchange', resolve, { once: true }))
    document.getSelection().removeAllRanges()
    await changed
    expect(current()).toBe(last)
  })
})
