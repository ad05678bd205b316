import { afterEach, describe, expect, it } from 'vitest'
import { commonOptions, getDocument } from './pdfjs.js'
import { extractPageText } from './pageText.js'
import { corpusFile } from './test-support/hostDouble.js'
import { makePdf } from './test-support/makePdf.js'

const tasks = []
async function open(data) {
  const task = getDocument({ ...commonOptions, data })
  tasks.push(task)
  return task.promise
}
afterEach(async () => {
  await Promise.all(tasks.splice(0).map((task) => task.destroy()))
})

// The text of page 1 drawn along a turned baseline: the same content with a
// text matrix in place of the move, written over bytes of equal length so
// that the cross-reference table stays right.
function turnedTextPdf() {
  const file = makePdf({ pages: [{ text: 'Page 1xxxxxxxxx' }] })
  const text = new TextDecoder('latin1').decode(file)
  const plain = '72 696 Td (Page 1xxxxxxxxx) Tj'
  const turned = '0 1 -1 0 72 696 Tm (Page 1) Tj'
  expect(turned.length).toBe(plain.length)
  return Uint8Array.from(text.replace(plain, turned), (char) => char.charCodeAt(0))
}

describe('extractPageText', () => {
  it('tells pages with text from pages without and finds turned pages', async () => {
    const pdf = await open(makePdf({ pages: [{ text: 'Hello' }, { text: null }, { rotate: 90 }] }))
    const pages = []
    for (let number = 1; number <= 3; number += 1) {
      const { page, items, hasText, rotated } = await extractPageText(pdf, number)
      expect(page.pageNumber).toBe(number)
      pages.push({ strings: items.map((item) => item.str), hasText, rotated })
      page.cleanup()
    }
    expect(pages).toEqual([
      { strings: ['Hello'], hasText: true, rotated: false },
      { strings: [], hasText: false, rotated: false },
      { strings: ['Page 3'], hasText: true, rotated: true },
    ])
  })

  it('counts text whose baseline is nearer to vertical as turned', async () => {
    const pdf = await open(turnedTextPdf())
    const { items, hasText, rotated } = await extractPageText(pdf, 1)
    expect(items.map((item) => item.str)).toEqual(['Page 1'])
    expect([hasText, rotated]).toEqual([true, true])
  })

  it('keeps only the items that carry a string', async () => {
    const pdf = await open(await corpusFile('latin-paper-tracemonkey.pdf'))
    const { page, items } = await extractPageText(pdf, 1)
    const content = await page.getTextContent()
    expect(items).toEqual(content.items.filter((item) => typeof item.str === 'string'))
    expect(items.length).toBeGreaterThan(50)
  })

  it('releases a page whose text cannot be read before it fails', async () => {
    const pdf = await open(makePdf({ pages: 1 }))
    const released = []
    const unreadable = {
      getPage: async (number) => {
        const page = await pdf.getPage(number)
        page.getTextContent = () => Promise.reject(new Error('unreadable text'))
        const cleanup = page.cleanup.bind(page)
        page.cleanup = () => {
          released.push(number)
          return cleanup()
        }
        return page
      },
    }
    await expect(extractPageText(unreadable, 1)).rejects.toThrow('unreadable text')
    expect(released).toEqual([1])
  })

  it('fails for a page that does not exist', async () => {
    const pdf = await open(makePdf({ pages: 1 }))
    await expect(extractPageText(pdf, 2)).rejects.toThrow()
  })
})
