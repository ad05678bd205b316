import { afterEach, describe, expect, it, vi } from 'vitest'
import { h } from 'vue'
import Reader from '../reader/Reader.vue'
import { closePdfDocument, openPdfDocument } from '../loading/documents.js'
import { makePdf } from '../test-support/makePdf.js'
import { mount } from '../test-support/mount.js'
import StatusBar from './StatusBar.vue'
import './themes.css'

const opened = []
const mounted = []
afterEach(async () => {
  await Promise.all(mounted.splice(0).map((view) => view.unmount()))
  await Promise.all(opened.splice(0).map(closePdfDocument))
})

const pdfFile = makePdf({ pages: 2 })

// A real reader in the theme, with its first page drawn.
async function readerIn(theme) {
  const doc = await openPdfDocument(new File([pdfFile], 'two.pdf'), () => Promise.reject(new Error('none')))
  opened.push(doc)
  const reader = mount(Reader, { doc, initial: { theme } }, { width: 900, height: 600 })
  mounted.push(reader)
  await vi.waitFor(() => expect(reader.named('onPosition').length).toBeGreaterThan(0))
  await vi.waitFor(() => expect(reader.element.querySelector('.pdf-page canvas')?.width).toBeGreaterThan(0))
  return reader.element.querySelector('.reader')
}

// A status bar inside a reader root of the theme.
function statusBarIn(theme) {
  const Themed = {
    render: () => h('section', { class: ['reader', `theme-${theme}`] }, [h(StatusBar, { current: 1, pageCount: 2 })]),
  }
  const view = mount(Themed, {}, { width: 900, height: 100 })
  mounted.push(view)
  return view.element.querySelector('.status-bar')
}

// Everything from the reader's root down to the drawn page.
function chainToCanvas(root) {
  const chain = []
  for (
    let element = root.querySelector('.pdf-page canvas');
    element && element !== root.parentElement;
    element = element.parentElement
  ) {
    chain.push(element)
  }
  return chain
}

describe('reading themes', () => {
  it.each([
    ['white', 'rgb(233, 237, 243)', ['rgb(249, 251, 254)', 'rgb(147, 160, 179)', 'rgb(221, 228, 238)']],
    ['warm', 'rgb(238, 232, 217)', ['rgb(249, 251, 254)', 'rgb(147, 160, 179)', 'rgb(221, 228, 238)']],
    ['dark', 'rgb(39, 45, 56)', ['rgb(48, 56, 70)', 'rgb(187, 197, 213)', 'rgb(66, 74, 88)']],
  ])('%s recolours the surroundings and leaves the page white and unfiltered', async (theme, viewport, statusBar) => {
    const root = await readerIn(theme)
    expect([...root.classList]).toEqual(['reader', `theme-${theme}`])
    expect(getComputedStyle(root.querySelector('.pages-viewport')).backgroundColor).toBe(viewport)

    expect(getComputedStyle(root.querySelector('.pdf-page')).backgroundColor).toBe('rgb(255, 255, 255)')
    for (const element of chainToCanvas(root)) {
      const style = getComputedStyle(element)
      expect([element.className, style.filter, style.mixBlendMode, style.opacity]).toEqual([
        element.className,
        'none',
        'normal',
        '1',
      ])
    }

    const bar = getComputedStyle(statusBarIn(theme))
    expect([bar.backgroundColor, bar.color, bar.borderTopColor]).toEqual(statusBar)
  })
})
