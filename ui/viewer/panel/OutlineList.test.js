import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest'
import { h, nextTick } from 'vue'
import { language } from '../../common/i18n.js'
import { closePdfDocument, openPdfDocument } from '../loading/documents.js'
import { mount } from '../test-support/mount.js'
import { readOutline } from './outline.js'
import { makeOutlinedPdf } from './test-support/outlinedPdf.js'
import { PanelHarness } from './test-support/panelHarness.js'
import OutlineList from './OutlineList.vue'

let doc
beforeAll(async () => {
  doc = await openPdfDocument(new File([makeOutlinedPdf()], 'outlined.pdf'), () => Promise.reject(new Error('none')))
})
afterAll(() => closePdfDocument(doc))

const mounted = []
const savedLanguage = language.value
afterEach(async () => {
  language.value = savedLanguage
  await Promise.all(mounted.splice(0).map((harness) => harness.unmount()))
})

function mountOutline(entries, theme = 'white') {
  const opened = []
  const harness = mount(PanelHarness, {
    theme,
    panel: { value: 'outline' },
    body: () => h(OutlineList, { entries, onOpen: (dest) => opened.push(dest) }),
  })
  mounted.push(harness)
  return { element: harness.element, opened }
}

const textLeft = (button) => {
  const range = document.createRange()
  range.selectNodeContents(button)
  return range.getBoundingClientRect().left - button.getBoundingClientRect().left
}

describe('OutlineList', () => {
  it('indents the children of a two-level outline 12 px more than their parent', async () => {
    const { element } = mountOutline(await readOutline(doc.pdf))
    const buttons = [...element.querySelectorAll('.outline-entry')]
    expect(buttons.map((button) => button.textContent.trim())).toEqual([
      '第一章 Introduction',
      'A section on page 5',
      'Index 11 of ten pages',
      'Project website',
      'Undefined name',
      'Not a page',
    ])
    expect(buttons.map((button) => Math.round(textLeft(button)))).toEqual([16, 28, 28, 16, 16, 16])
  })

  it("hands out the entry's destination when clicked", async () => {
    const entries = await readOutline(doc.pdf)
    const { element, opened } = mountOutline(entries)
    const buttons = element.querySelectorAll('.outline-entry')
    buttons[0].click()
    buttons[1].click()
    buttons[3].click()
    expect(opened).toEqual(['intro', entries[1].dest, null])
    expect(entries[1].dest[0]).toEqual({ num: 12, gen: 0 })
  })

  it('breaks a long word inside the panel', () => {
    const { element } = mountOutline([{ title: 'x'.repeat(400), dest: null, depth: 0 }])
    const panel = element.querySelector('.page-panel')
    expect(panel.scrollWidth).toBe(panel.clientWidth)
    expect(element.querySelector('.outline-entry').getBoundingClientRect().height).toBeGreaterThan(40)
  })

  it.each([
    ['zh', '此文档没有目录书签'],
    ['en', 'No bookmarks in this document'],
  ])('says when the document has no outline (%s)', async (lang, text) => {
    language.value = lang
    const { element } = mountOutline([])
    await nextTick()
    const empty = element.querySelector('.outline-empty')
    expect(empty.textContent).toBe(text)
    expect(getComputedStyle(empty).textAlign).toBe('center')
    expect(element.querySelectorAll('.outline-entry')).toHaveLength(0)
  })

  it("shows its entries in the dark theme's light text", () => {
    const { element } = mountOutline([{ title: 'Chapter', dest: null, depth: 0 }], 'dark')
    expect(getComputedStyle(element.querySelector('.outline-entry')).color).toBe('rgb(180, 191, 208)')
  })
})
