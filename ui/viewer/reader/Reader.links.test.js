// Following the links of a document in a real Reader: places by array and by
// name, with the view's top edge where the link puts it and the way back
// kept; named actions; and a web link in the plain browser, where no desktop
// program can open it.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest'
import { userEvent } from 'vitest/browser'
import { LINKS, makeLinkedPdf } from '../links/test-support/linkedPdf.js'
import { resizeViewport } from '../toolbar/test-support/viewportSize.js'
import { key, lastPosition, mountReader, openDocument, viewportOf } from './test-support/readerHarness.js'

const startSize = [window.innerWidth, window.innerHeight]
beforeAll(() => resizeViewport(1280, 800))
afterAll(() => resizeViewport(...startSize))

const bytes = makeLinkedPdf()

async function readerOnLinks() {
  const doc = await openDocument(bytes)
  const reader = await mountReader(doc, { fit: 'width' }, { width: 1200, height: 760 })
  await vi.waitFor(() =>
    expect(reader.element.querySelectorAll('.pdf-page[data-page="1"] .annotationLayer a').length).toBe(7),
  )
  return reader
}

// The link whose box is `name`'s, on page 1 as the reader shows it now.
function linkNamed(reader, name) {
  const [x1, y1, x2, y2] = LINKS[name].rect
  const canvas = reader.element.querySelector('.pdf-page[data-page="1"] canvas').getBoundingClientRect()
  const scale = canvas.width / 612
  const [x, y] = [canvas.left + ((x1 + x2) / 2) * scale, canvas.top + (792 - (y1 + y2) / 2) * scale]
  return [...reader.element.querySelectorAll('.pdf-page[data-page="1"] .annotationLayer a')].find((link) => {
    const box = link.getBoundingClientRect()
    return box.left < x && x < box.right && box.top < y && y < box.bottom
  })
}

const backButton = (reader) => reader.element.querySelector('.status-back')

describe('links in the reader', () => {
  it.each([
    ['an explicit array with XYZ', 'place', 4, 0.5],
    ['a name with FitH at the page top', 'named', 3, 0],
    ['an array with Fit', 'overText', 2, 0],
  ])('go to the place of %s and back with Alt+Left', async (_, name, page, offset) => {
    const reader = await readerOnLinks()
    const before = lastPosition(reader)
    expect(backButton(reader)).toBeNull()
    await userEvent.click(linkNamed(reader, name))
    await vi.waitFor(() => expect(lastPosition(reader).page).toBe(page))
    await vi.waitFor(() => expect(lastPosition(reader).offset).toBeCloseTo(offset, 2))
    expect(backButton(reader)).not.toBeNull()

    viewportOf(reader).focus()
    key({ key: 'ArrowLeft', altKey: true })
    await vi.waitFor(() => expect(lastPosition(reader).page).toBe(1))
    expect(lastPosition(reader).offset).toBeCloseTo(before.offset, 3)
    expect(backButton(reader)).toBeNull()
  })

  it('turns to the next page without a way back, and to the last page with one', async () => {
    const reader = await readerOnLinks()
    await userEvent.click(linkNamed(reader, 'next'))
    await vi.waitFor(() => expect(lastPosition(reader).page).toBe(2))
    expect(backButton(reader)).toBeNull()

    viewportOf(reader).scrollTop = 0
    await vi.waitFor(() => expect(lastPosition(reader).page).toBe(1))
    await vi.waitFor(() => expect(linkNamed(reader, 'last')).toBeDefined())
    await userEvent.click(linkNamed(reader, 'last'))
    await vi.waitFor(() => expect(lastPosition(reader).page).toBe(6))
    expect(backButton(reader)).not.toBeNull()
  })

  it('says that a web link opens in the desktop program only, in the plain browser', async () => {
    const reader = await readerOnLinks()
    await userEvent.click(linkNamed(reader, 'web'))
    await vi.waitFor(() => expect(reader.named('onError')).toEqual([['网页和邮件链接只能在桌面版中打开。']]))
    expect(lastPosition(reader).page).toBe(1)
  })
})
