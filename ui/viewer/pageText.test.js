import { afterEach, describe, expect, it } from 'vitest'
import { commonOptions, getDocument } from './pdfjs.js'
import { extractPageText, pageTextReader } from './pageText.js'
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

// Copies of a document of `pages` pages, each page's text naming it; each
// opened copy is listed with the moment it was ended, if it was.
function copiesOf(pages) {
  const bytes = makePdf({ pages: Array.from({ length: pages }, (_, index) => ({ text: `page ${index + 1}` })) })
  const opened = []
  const openCopy = async () => {
    const task = getDocument({ ...commonOptions, data: bytes.slice() })
    tasks.push(task)
    const copy = { ended: Promise.withResolvers(), destroyed: false }
    const destroy = task.destroy.bind(task)
    task.destroy = () => {
      copy.destroyed = true
      copy.ended.resolve()
      return destroy()
    }
    opened.push(copy)
    return task
  }
  return { openCopy, opened }
}

const textOf = (pageText) => pageText.items.map((item) => item.str).join('')

describe('the page texts of a search', () => {
  it.each([
    [3, 1],
    [4, 2],
    [6, 2],
    [7, 3],
  ])('reads %i pages from %i copies of at most three pages, and ends them all', async (pages, copies) => {
    const { openCopy, opened } = copiesOf(pages)
    const reader = pageTextReader(openCopy, pages, { pagesPerCopy: 3 })
    const texts = []
    for (let page = 1; page <= pages; page += 1) texts.push(await reader.read(page))
    reader.end()
    expect(texts.map(textOf)).toEqual(Array.from({ length: pages }, (_, index) => `page ${index + 1}`))
    expect(texts[0]).toEqual({ items: expect.any(Array), hasText: true, rotated: false })
    expect(opened.length).toBe(copies)
    await Promise.all(opened.map((copy) => copy.ended.promise))
  })

  it('ends a copy only once the reads it has on their way have settled', async () => {
    const { openCopy, opened } = copiesOf(4)
    const reader = pageTextReader(openCopy, 4, { pagesPerCopy: 2 })
    const first = [reader.read(1), reader.read(2)]
    // The third page goes to the next copy while the first one still reads.
    const third = reader.read(3)
    expect(opened.length).toBe(2)
    expect(opened[0].destroyed).toBe(false)
    await Promise.all(first)
    await opened[0].ended.promise
    reader.end()
    expect(opened[1].destroyed).toBe(false)
    expect(textOf(await third)).toBe('page 3')
    await opened[1].ended.promise
  })

  it('opens the first copy on request and the next one halfway through the pages of the one before', async () => {
    const { openCopy, opened } = copiesOf(8)
    const reader = pageTextReader(openCopy, 8, { pagesPerCopy: 4 })
    reader.open()
    expect(opened.length).toBe(1)
    await reader.read(1)
    await reader.read(2)
    expect(opened.length).toBe(1)
    await reader.read(3)
    expect(opened.length).toBe(2)
    for (const page of [4, 5, 6, 7, 8]) await reader.read(page)
    // Page 7 is halfway through the last copy's pages; there is none after it.
    expect(opened.length).toBe(2)
    expect(opened[0].destroyed).toBe(true)
    reader.end()
    await opened[1].ended.promise
  })

  it('fails the read of a page the copy cannot give and goes on', async () => {
    const { openCopy } = copiesOf(2)
    const reader = pageTextReader(openCopy, 3)
    await expect(reader.read(3)).rejects.toBeTruthy()
    expect(textOf(await reader.read(2))).toBe('page 2')
    reader.end()
  })
})
