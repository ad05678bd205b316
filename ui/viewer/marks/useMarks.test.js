import { afterEach, describe, expect, it, vi } from 'vitest'
import { userEvent } from 'vitest/browser'
import { nextTick } from 'vue'
import { language } from '../../common/i18n.js'
import { closePdfDocument, openPdfDocument } from '../loading/documents.js'
import { makePdf } from '../test-support/makePdf.js'
import { mount } from '../test-support/mount.js'
import MarksHarness from './test-support/MarksHarness.vue'
import { fillStorage } from './test-support/fullStorage.js'

const opened = []
const mounted = []
afterEach(async () => {
  language.value = 'zh'
  document.getSelection().removeAllRanges()
  await Promise.all(mounted.splice(0).map((view) => view.unmount()))
  await Promise.all(opened.splice(0).map(closePdfDocument))
  for (const key of Object.keys(localStorage)) if (key.startsWith('vexa-mark')) localStorage.removeItem(key)
})

async function openDoc(name = 'Report.pdf', pages = 3, text = undefined) {
  const doc = await openPdfDocument(new File([makePdf({ pages, text })], name), () => Promise.reject(new Error()))
  opened.push(doc)
  return doc
}

// Mounts the marks in their stand-in reader and waits for every page's text.
async function showMarks(doc, props = {}) {
  const ready = new Set()
  const view = mount(MarksHarness, { doc, onReady: (page) => ready.add(page), ...props }, { width: 1000, height: 600 })
  mounted.push(view)
  await vi.waitFor(() => expect(ready.size).toBe(doc.pdf.numPages))
  const part = (selector) => view.element.querySelector(selector)
  const all = (selector) => [...view.element.querySelectorAll(selector)]
  const runOf = (page) => part(`.pdf-page[data-page="${page}"] .textLayer span[role="presentation"]`).firstChild
  return { view, part, all, runOf, marks: view.instance.marks, calls: view.instance.calls }
}

// Selects from `offset` in page `from`'s text to `end` in page `to`'s, and
// waits until the selection bar stands.
async function selectText(shown, from, offset, to, end) {
  document.getSelection().setBaseAndExtent(shown.runOf(from), offset, shown.runOf(to), end)
  await vi.waitFor(() => expect(shown.part('.selection-bar')).not.toBeNull())
}

const storedMarks = (doc) =>
  JSON.parse(
    localStorage.getItem(
      `vexa-marks-v1/${JSON.stringify([doc.pdf.fingerprints[0], doc.pdf.fingerprints[1], doc.size])}`,
    ),
  )
const entryTexts = (shown) => shown.all('.mark-entry .mark-open').map((entry) => entry.textContent.trim())

describe('making marks', () => {
  it('highlights text over pages 2 and 3 at once, with one part per page, and draws it on both', async () => {
    const doc = await openDoc()
    const shown = await showMarks(doc)
    await selectText(shown, 2, 0, 3, 4)
    await userEvent.click(shown.part('.selection-highlight'))
    const [mark] = shown.marks.marks.value
    expect(mark).toMatchObject({ kind: 'highlight', page: 2, label: '' })
    expect(mark.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/)
    expect(mark.parts.map((part) => part.page)).toEqual([2, 3])
    expect(mark.quote.startsWith('Page 2')).toBe(true)
    expect(mark.quote.endsWith('Page')).toBe(true)
    expect(mark.position).toEqual({
      page: 1,
      offset: 0.25,
      left: 0,
      mode: 'continuous',
      theme: 'white',
      fit: '',
      scale: 1.5,
      rotation: 0,
    })
    expect(storedMarks(doc)).toEqual([mark])
    expect(document.getSelection().isCollapsed).toBe(true)
    await nextTick()
    expect(shown.part('.selection-bar')).toBeNull()
    expect(shown.view.instance.panel).toBe('marks')
    for (const page of [2, 3])
      expect(
        shown.all(`.pdf-page[data-page="${page}"] .personal-overlay i.highlight[data-mark-id="${mark.id}"]`),
      ).toHaveLength(1)
    expect(shown.all('.pdf-page[data-page="1"] .personal-overlay')).toHaveLength(0)
    expect(entryTexts(shown)).toEqual([`第 2 页${mark.quote}`])
  })

  it('makes a note a draft with the focus in its text, and saves it trimmed at the end of the list', async () => {
    const doc = await openDoc()
    const shown = await showMarks(doc)
    await selectText(shown, 1, 0, 1, 4)
    await userEvent.click(shown.part('.selection-highlight'))
    await selectText(shown, 3, 5, 3, 6)
    await userEvent.click(shown.part('.selection-note'))
    await nextTick()
    const field = shown.part('.mark-editor textarea')
    expect(shown.part('.mark-editor-field span').textContent).toBe('便笺内容')
    expect([field.rows, field.maxLength]).toEqual([3, 5000])
    expect(document.activeElement).toBe(field)
    expect(shown.marks.draft.value).toMatchObject({ kind: 'note', page: 3, quote: '3', label: '' })
    expect(shown.marks.marks.value).toHaveLength(1)
    await userEvent.type(field, '  check the figure  ')
    await userEvent.click(shown.part('.mark-save'))
    expect(shown.marks.draft.value).toBeNull()
    expect(shown.part('.mark-editor')).toBeNull()
    expect(shown.marks.marks.value.map((mark) => [mark.kind, mark.label])).toEqual([
      ['highlight', ''],
      ['note', 'check the figure'],
    ])
    expect(storedMarks(doc)).toEqual(shown.marks.marks.value)
    await nextTick()
    expect(shown.all('.pdf-page[data-page="3"] .personal-overlay i.note')).toHaveLength(1)
  })

  it.each([
    ['zh', '第 3 页'],
    ['en', 'Page 3'],
  ])('bookmarks the current page under its name in the language of the moment (%s)', async (lang, label) => {
    language.value = lang
    const doc = await openDoc()
    const shown = await showMarks(doc)
    shown.view.instance.current = 3
    await shown.marks.createMark('bookmark')
    await nextTick()
    const field = shown.part('.mark-editor input')
    expect([field.value, field.maxLength, document.activeElement === field]).toEqual([label, 180, true])
    expect(shown.marks.draft.value).toMatchObject({ kind: 'bookmark', page: 3, parts: [], quote: '', label })
    expect(shown.marks.draft.value.position.page).toBe(3)
    await userEvent.keyboard('{Enter}')
    expect(shown.marks.marks.value.map((mark) => mark.label)).toEqual([label])
  })

  it('does nothing for a highlight or a note without a selection', async () => {
    const doc = await openDoc()
    const shown = await showMarks(doc)
    await shown.marks.createMark('highlight')
    await shown.marks.createMark('note')
    expect([shown.marks.marks.value, shown.marks.draft.value, shown.view.instance.panel]).toEqual([[], null, ''])
  })

  it('refuses a label of blanks: Save stays disabled and saving changes nothing', async () => {
    const doc = await openDoc()
    const shown = await showMarks(doc)
    await shown.marks.createMark('bookmark')
    await nextTick()
    await userEvent.clear(shown.part('.mark-editor input'))
    await userEvent.type(shown.part('.mark-editor input'), '   ')
    expect(shown.part('.mark-save').disabled).toBe(true)
    await userEvent.keyboard('{Enter}')
    expect(shown.marks.saveDraft()).toBe(false)
    expect(shown.marks.marks.value).toEqual([])
    expect(shown.marks.draft.value.label).toBe('   ')
  })
})

describe('changing marks', () => {
  // Three marks: a bookmark on page 1, a highlight on page 2, a note on page 3.
  async function threeMarks() {
    const doc = await openDoc()
    const shown = await showMarks(doc)
    await shown.marks.createMark('bookmark')
    shown.marks.saveDraft()
    await selectText(shown, 2, 0, 2, 4)
    await userEvent.click(shown.part('.selection-highlight'))
    await selectText(shown, 3, 0, 3, 6)
    await userEvent.click(shown.part('.selection-note'))
    shown.marks.updateDraft('first note')
    shown.marks.saveDraft()
    await nextTick()
    return { doc, shown }
  }

  it('edits only the label of a note and keeps its place in the list', async () => {
    const { doc, shown } = await threeMarks()
    const [, , note] = shown.marks.marks.value
    expect(shown.all('.mark-entry').map((entry) => Boolean(entry.querySelector('.mark-edit')))).toEqual([
      true,
      false,
      true,
    ])
    await userEvent.click(shown.all('.mark-edit')[1])
    await nextTick()
    expect(shown.part('.mark-editor textarea').value).toBe('first note')
    await userEvent.clear(shown.part('.mark-editor textarea'))
    await userEvent.type(shown.part('.mark-editor textarea'), 'second thoughts')
    await userEvent.click(shown.part('.mark-save'))
    const saved = shown.marks.marks.value
    expect(saved.map((mark) => mark.kind)).toEqual(['bookmark', 'highlight', 'note'])
    expect(saved[2]).toEqual({ ...note, label: 'second thoughts' })
    expect(storedMarks(doc)[2]).toEqual({ ...note, label: 'second thoughts' })
  })

  it('deletes a mark, drops the draft of it, and undoing brings it back in its place', async () => {
    const { shown } = await threeMarks()
    const before = shown.marks.marks.value
    await userEvent.click(shown.all('.mark-edit')[1])
    await nextTick()
    await userEvent.click(shown.all('.mark-delete')[2])
    expect(shown.marks.marks.value.map((mark) => mark.kind)).toEqual(['bookmark', 'highlight'])
    expect(shown.marks.draft.value).toBeNull()
    await userEvent.click(shown.all('.mark-delete')[0])
    expect(shown.marks.marks.value.map((mark) => mark.kind)).toEqual(['highlight'])
    await userEvent.click(shown.part('.marks-undo'))
    await userEvent.click(shown.part('.marks-undo'))
    expect(shown.marks.marks.value).toEqual(before)
  })

  it('undoes a creation, and drops the draft while undoing', async () => {
    const { shown } = await threeMarks()
    const before = shown.marks.marks.value.slice(0, 2)
    await shown.marks.createMark('bookmark')
    await nextTick()
    expect(shown.part('.mark-editor')).not.toBeNull()
    await userEvent.click(shown.part('.marks-undo'))
    expect(shown.marks.marks.value).toEqual(before)
    expect(shown.marks.draft.value).toBeNull()
    expect(shown.part('.marks-undo')).not.toBeNull()
  })

  it('on a full storage shows the message, keeps the draft open and the list as it was', async () => {
    const { doc, shown } = await threeMarks()
    const before = shown.marks.marks.value
    await shown.marks.createMark('bookmark')
    await nextTick()
    await userEvent.type(shown.part('.mark-editor input'), ' and more')
    const full = fillStorage()
    try {
      await userEvent.click(shown.part('.mark-save'))
    } finally {
      full.release()
    }
    expect(shown.all('.reader-error').map((error) => error.textContent)).toEqual([
      '无法读取或保存本机标记，请检查存储空间。',
    ])
    expect(shown.part('.mark-editor input').value).toBe('第 1 页 and more')
    expect(shown.marks.marks.value).toEqual(before)
    expect(storedMarks(doc)).toEqual(before)
    expect(entryTexts(shown)).toHaveLength(3)
  })
})

describe('opening marks', () => {
  it('returns to a bookmark exactly where it was made, and reveals a highlight on its page', async () => {
    const doc = await openDoc()
    const shown = await showMarks(doc)
    shown.view.instance.current = 2
    await shown.marks.createMark('bookmark')
    shown.marks.saveDraft()
    await selectText(shown, 3, 0, 3, 4)
    await userEvent.click(shown.part('.selection-highlight'))
    const [bookmark, highlight] = shown.marks.marks.value
    shown.calls.length = 0
    await userEvent.click(shown.all('.mark-open')[0])
    await userEvent.click(shown.all('.mark-open')[1])
    await vi.waitFor(() => expect(shown.calls.at(-1)).toEqual(['revealPending']))
    expect(shown.calls).toEqual([
      ['pushBack'],
      ['setMarkReveal', null],
      ['restorePosition', bookmark.position],
      ['pushBack'],
      ['setMarkReveal', highlight.id, 3],
      ['goToPage', 3],
      ['revealPending'],
    ])
    expect(bookmark.position).toMatchObject({ page: 2, offset: 0.25, scale: 1.5 })
  })
})

describe('the marks of a reader made again', () => {
  it('keeps the draft with what was typed, but not the undo steps', async () => {
    const doc = await openDoc()
    const first = await showMarks(doc)
    await first.marks.createMark('bookmark')
    first.marks.saveDraft()
    await first.marks.createMark('bookmark')
    await nextTick()
    await userEvent.type(first.part('.mark-editor input'), ' draft')
    expect(first.part('.marks-undo')).not.toBeNull()
    const remembered = first.marks.remember()
    await mounted.pop().unmount()
    const again = await showMarks(doc, { remembered })
    again.view.instance.panel = 'marks'
    await nextTick()
    expect(again.part('.mark-editor input').value).toBe('第 1 页 draft')
    expect(again.marks.marks.value).toHaveLength(1)
    expect(again.part('.marks-undo')).toBeNull()
    await userEvent.click(again.part('.mark-save'))
    expect(again.marks.marks.value.map((mark) => mark.label)).toEqual(['第 1 页', '第 1 页 draft'])
  })

  it('shows the other-version notice for two files both named «Report.pdf» until dismissed', async () => {
    const one = await openDoc('Report.pdf', 1, 'one')
    const other = await openDoc('report.PDF', 2, 'other')
    const first = await showMarks(one)
    await first.marks.createMark('bookmark')
    first.marks.saveDraft()
    expect(first.part('.other-version-notice')).toBeNull()
    await mounted.pop().unmount()
    const second = await showMarks(other)
    expect(second.part('.other-version-notice').textContent).toContain('另一个同名版本存有个人标记，请核对当前文档。')
    await second.marks.createMark('bookmark')
    second.marks.saveDraft()
    await userEvent.click(second.part('.other-version-notice button'))
    expect(second.part('.other-version-notice')).toBeNull()
    await mounted.pop().unmount()
    const firstAgain = await showMarks(one)
    expect(firstAgain.part('.other-version-notice')).not.toBeNull()
    expect(JSON.parse(localStorage.getItem('vexa-marked-name/report.pdf'))).toHaveLength(2)
  })
})
