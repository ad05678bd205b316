import { afterEach, describe, expect, it, vi } from 'vitest'
import { userEvent } from 'vitest/browser'
import { defineComponent, h, nextTick } from 'vue'
import { language } from '../../common/i18n.js'
import { mount } from '../test-support/mount.js'
import MarksList from './MarksList.vue'

// The list inside a reader's root, whose theme class its colours follow.
const InReader = defineComponent({
  props: { theme: { type: String, default: 'white' }, list: { type: Object, required: true } },
  setup: (props) => () =>
    h('section', { class: ['reader', `theme-${props.theme}`], style: 'width:240px' }, [h(MarksList, props.list)]),
})

const mounted = []
afterEach(async () => {
  language.value = 'zh'
  await Promise.all(mounted.splice(0).map((view) => view.unmount()))
})

const bookmark = { id: 'b', kind: 'bookmark', page: 4, parts: [], quote: '', label: '引言', position: {} }
const highlight = { id: 'h', kind: 'highlight', page: 7, parts: [], quote: 'marked words', label: '' }
const note = { id: 'n', kind: 'note', page: 9, parts: [], quote: 'quoted words', label: 'my note' }

function showList(list, theme = 'white') {
  const handlers = Object.fromEntries(
    ['onBookmark', 'onOpen', 'onEdit', 'onDelete', 'onUpdateDraft', 'onSaveDraft', 'onCancelDraft', 'onUndo'].map(
      (name) => [name, vi.fn()],
    ),
  )
  const view = mount(InReader, { theme, list: { marks: [], ...list, ...handlers } })
  mounted.push(view)
  const root = view.element.querySelector('.marks-list')
  return { view, root, handlers, all: (selector) => [...root.querySelectorAll(selector)] }
}

// Each part of the list by its class, in order.
const layout = (root) => [...root.children].map((child) => child.classList[0])
const lines = (entry) => [...entry.querySelector('.mark-open').children].map((line) => line.textContent)

describe('MarksList', () => {
  it.each([
    ['nothing yet', {}, ['marks-bookmark', 'marks-hint']],
    ['a draft only', { draft: bookmark }, ['marks-bookmark', 'mark-editor']],
    ['marks only', { marks: [highlight] }, ['marks-bookmark', 'marks-entries']],
    [
      'a draft, marks and a change to undo',
      { draft: note, marks: [highlight], canUndo: true },
      ['marks-bookmark', 'mark-editor', 'marks-entries', 'marks-undo'],
    ],
  ])('with %s shows %j', (_, list, parts) => {
    const { root } = showList(list)
    expect(layout(root)).toEqual(parts)
  })

  it('shows each entry with its page, the label in bold or else the quote, and the quote again under a label', () => {
    const { all } = showList({ marks: [bookmark, highlight, note] })
    expect(all('.mark-entry').map(lines)).toEqual([
      ['第 4 页', '引言'],
      ['第 7 页', 'marked words'],
      ['第 9 页', 'my note', 'quoted words'],
    ])
    expect(all('.mark-entry').map((entry) => entry.querySelector('strong').textContent)).toEqual([
      '引言',
      'marked words',
      'my note',
    ])
    expect(
      all('.mark-entry .mark-actions').map((actions) =>
        [...actions.children].map((button) => button.textContent.trim()),
      ),
    ).toEqual([['编辑', '删除'], ['删除'], ['编辑', '删除']])
  })

  it('speaks English on request', async () => {
    language.value = 'en'
    const { root, all, view } = showList({ marks: [note], canUndo: true })
    await nextTick()
    expect(root.querySelector('.marks-bookmark').textContent).toBe('Bookmark page')
    expect(lines(all('.mark-entry')[0])[0]).toBe('Page 9')
    expect(all('.mark-actions button').map((button) => button.textContent.trim())).toEqual(['Edit', 'Delete'])
    expect(root.querySelector('.marks-undo').textContent).toBe('Undo mark change')
    view.props.list = { marks: [] }
    await nextTick()
    expect(root.querySelector('.marks-hint').textContent.trim()).toBe(
      'Bookmark this page or select text to highlight it or add a note.',
    )
  })

  it('reports what the user chose, with the mark', async () => {
    const { root, all, handlers } = showList({ marks: [bookmark, note], canUndo: true })
    await userEvent.click(root.querySelector('.marks-bookmark'))
    await userEvent.click(all('.mark-open')[1])
    await userEvent.click(all('.mark-edit')[0])
    await userEvent.click(all('.mark-delete')[1])
    await userEvent.click(root.querySelector('.marks-undo'))
    expect(handlers.onBookmark).toHaveBeenCalledTimes(1)
    expect(handlers.onOpen.mock.calls).toEqual([[note]])
    expect(handlers.onEdit.mock.calls).toEqual([[bookmark]])
    expect(handlers.onDelete.mock.calls).toEqual([[note]])
    expect(handlers.onUndo).toHaveBeenCalledTimes(1)
  })

  it('edits a bookmark name in one line and a note in three rows, saving only what is not blank', async () => {
    const { view, root, handlers } = showList({ draft: { ...bookmark, label: '  ' } })
    const field = () => root.querySelector('.mark-editor input, .mark-editor textarea')
    expect([field().tagName, field().maxLength, root.querySelector('.mark-editor-field span').textContent]).toEqual([
      'INPUT',
      180,
      '书签名称',
    ])
    expect(root.querySelector('.mark-save').disabled).toBe(true)
    await userEvent.type(field(), 'x')
    expect(handlers.onUpdateDraft.mock.calls).toEqual([['  x']])
    view.props.list = { ...view.props.list, draft: { ...bookmark, label: '  x' } }
    await nextTick()
    expect(root.querySelector('.mark-save').disabled).toBe(false)
    await userEvent.click(root.querySelector('.mark-save'))
    await userEvent.click(root.querySelector('.mark-cancel'))
    expect([handlers.onSaveDraft.mock.calls.length, handlers.onCancelDraft.mock.calls.length]).toEqual([1, 1])
    view.props.list = { ...view.props.list, draft: note }
    await nextTick()
    expect([field().tagName, field().rows, field().maxLength, field().value]).toEqual(['TEXTAREA', 3, 5000, 'my note'])
    expect(root.querySelector('.mark-editor-field span').textContent).toBe('便笺内容')
  })

  it('cuts the bold line and the quote after three lines each', () => {
    const long = '很长的一段文字，'.repeat(40)
    const { all } = showList({ marks: [{ ...note, label: long, quote: long }] })
    for (const line of [all('.mark-title')[0], all('.mark-quote')[0]]) {
      const height = parseFloat(getComputedStyle(line).lineHeight)
      expect(line.clientHeight).toBeLessThanOrEqual(Math.ceil(3 * height))
      expect(line.clientHeight).toBeGreaterThan(2 * height)
      expect(line.scrollHeight).toBeGreaterThan(line.clientHeight)
    }
  })

  it('takes the dark theme colours in a dark reader', () => {
    const { root, all } = showList({ marks: [note] }, 'dark')
    expect(getComputedStyle(all('.mark-title')[0]).color).toBe('rgb(225, 232, 241)')
    expect(getComputedStyle(all('.mark-page')[0]).color).toBe('rgb(194, 207, 223)')
    expect(getComputedStyle(all('.mark-quote')[0]).color).toBe('rgb(194, 207, 223)')
    expect(getComputedStyle(root).color).toBe('rgb(225, 232, 241)')
  })
})
