import { afterEach, describe, expect, it } from 'vitest'
import { commonOptions, getDocument } from '../pdfjs.js'
import { makePdf } from '../test-support/makePdf.js'
import { pageTextReader } from './pageTexts.js'

const tasks = []
afterEach(async () => {
  await Promise.all(tasks.splice(0).map((task) => task.destroy()))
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
