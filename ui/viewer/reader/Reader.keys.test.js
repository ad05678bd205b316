// The reading keys in the Reader: what the focus says about who takes them,
// and the focus given back after a choice in the bar.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest'
import { resizeViewport } from '../toolbar/test-support/viewportSize.js'
import { mountReader, openDocument, viewportOf } from './test-support/readerHarness.js'

const startSize = [window.innerWidth, window.innerHeight]
beforeAll(() => resizeViewport(1280, 800))
afterAll(() => resizeViewport(...startSize))

const layoutList = (reader) => reader.element.querySelector('select[aria-label="阅读布局"]')

function pressOn(target, init) {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init })
  target.dispatchEvent(event)
  return event
}

function choose(list, value) {
  list.value = value
  list.dispatchEvent(new Event('change', { bubbles: true }))
}

describe('the focus after a choice in the bar', () => {
  it('goes to the pages after a layout chosen with the pointer, and stays in the list after one chosen by keys', async () => {
    const reader = await mountReader(await openDocument(6))
    const list = layoutList(reader)
    list.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }))
    list.focus()
    choose(list, 'double')
    expect(document.activeElement).toBe(viewportOf(reader))

    list.focus()
    pressOn(list, { key: 'ArrowDown' })
    choose(list, 'single')
    expect(document.activeElement).toBe(list)
  })

  it('goes to the pages after the zoom buttons are clicked', async () => {
    const reader = await mountReader(await openDocument(6))
    const zoomIn = reader.element.querySelector('[aria-label="放大"]')
    zoomIn.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }))
    zoomIn.focus()
    zoomIn.click()
    expect(document.activeElement).toBe(viewportOf(reader))
  })
})

describe('who takes the reading keys', () => {
  it('scrolls the pages by a line with Down wherever the focus is, but not from a field or a key already taken', async () => {
    const reader = await mountReader(await openDocument(6), { page: 1, fit: 'width' })
    const viewport = viewportOf(reader)
    const field = reader.element.querySelector('.page-field')
    const button = reader.element.querySelector('[aria-label="下一页"]')

    field.focus()
    expect(pressOn(field, { key: 'ArrowDown' }).defaultPrevented).toBe(false)
    expect(viewport.scrollTop).toBe(0)

    button.focus()
    const taken = new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true, cancelable: true })
    taken.preventDefault()
    button.dispatchEvent(taken)
    expect(viewport.scrollTop).toBe(0)

    expect(pressOn(button, { key: 'ArrowDown' }).defaultPrevented).toBe(true)
    await vi.waitFor(() => expect(viewport.scrollTop).toBe(40))
  })
})
