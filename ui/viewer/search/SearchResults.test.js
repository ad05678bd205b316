import { afterEach, describe, expect, it, vi } from 'vitest'
import { h, nextTick } from 'vue'
import { userEvent } from 'vitest/browser'
import { language } from '../../common/i18n.js'
import { commonOptions, getDocument } from '../pdfjs.js'
import PagePanel from '../panel/PagePanel.vue'
import { makePdf } from '../test-support/makePdf.js'
import { mount } from '../test-support/mount.js'
import { useSearch } from './useSearch.js'
import { groupSpan } from './groups.js'
import SearchResults from './SearchResults.vue'

const mounted = []
const tasks = []
afterEach(async () => {
  language.value = 'zh'
  await Promise.all(mounted.splice(0).map((list) => list.unmount()))
  await Promise.all(tasks.splice(0).map((task) => task.destroy()))
})

// The list's entries for `group` of `count` hits, five hits to a page, as
// the search hands them over.
function entriesOf(count, group = 0) {
  const [first, end] = groupSpan(group, count)
  return Array.from({ length: end - first }, (_, offset) => {
    const index = first + offset
    return { index, page: Math.floor(index / 5) + 1, local: index % 5, snippet: `cat number ${index + 1}` }
  })
}

// As wide as the side panel shows it.
function mountResults(props) {
  const reported = []
  const list = mount(
    SearchResults,
    {
      current: 0,
      group: 0,
      onChoose: (index) => reported.push(['choose', index]),
      onMoveGroup: (delta) => reported.push(['moveGroup', delta]),
      ...props,
    },
    { width: 240 },
  )
  mounted.push(list)
  const entries = () => [...list.element.querySelectorAll('.result-entry')]
  const groupButtons = () => [...list.element.querySelectorAll('.results-groups button')]
  return { list, reported, entries, groupButtons }
}

describe('SearchResults', () => {
  it.each([
    [0, 30, 'cat number 1', [true, false]],
    [1, 30, 'cat number 31', [false, false]],
    [2, 5, 'cat number 61', [false, true]],
  ])(
    'shows group %i of 65 hits as %i entries from %j, the group buttons disabled: %j',
    async (group, count, first, disabled) => {
      const { entries, groupButtons } = mountResults({ entries: entriesOf(65, group), hitCount: 65, group })
      expect(entries()).toHaveLength(count)
      expect(entries()[0].querySelector('.result-snippet').textContent).toBe(first)
      expect(groupButtons().map((button) => button.disabled)).toEqual(disabled)
    },
  )

  it.each([
    [30, 0],
    [31, 2],
  ])('with %i hits shows %i group buttons', (count, buttons) => {
    const { groupButtons } = mountResults({ entries: entriesOf(count), hitCount: count })
    expect(groupButtons()).toHaveLength(buttons)
  })

  it('reports the hit chosen and the group asked for', async () => {
    const { reported, entries, groupButtons } = mountResults({ entries: entriesOf(65, 1), hitCount: 65, group: 1 })
    await userEvent.click(entries()[2])
    for (const button of groupButtons()) await userEvent.click(button)
    expect(reported).toEqual([
      ['choose', 32],
      ['moveGroup', -1],
      ['moveGroup', 1],
    ])
  })

  it('marks the current hit only', async () => {
    const { list, entries } = mountResults({ entries: entriesOf(65, 1), hitCount: 65, group: 1, current: 31 })
    const marked = () => entries().filter((entry) => entry.getAttribute('aria-current') === 'true')
    expect(marked()).toEqual([entries()[1]])
    expect(entries().filter((entry) => entry.classList.contains('current'))).toEqual([entries()[1]])
    const look = getComputedStyle(entries()[1])
    expect([look.color, look.backgroundColor]).toEqual(['rgb(24, 89, 167)', 'rgb(237, 244, 255)'])
    list.props.current = 5
    await nextTick()
    expect(marked()).toEqual([])
  })

  it.each([
    ['zh', '第 3 页', ['上一组', '下一组']],
    ['en', 'Page 3', ['Previous 30', 'Next 30']],
  ])('speaks %s', async (lang, page, groups) => {
    language.value = lang
    const { entries, groupButtons } = mountResults({ entries: entriesOf(65), hitCount: 65 })
    await nextTick()
    expect(entries()[10].querySelector('strong').textContent).toBe(page)
    expect(groupButtons().map((button) => button.textContent.trim())).toEqual(groups)
  })

  it('follows a running search as its hits arrive', async () => {
    const bytes = makePdf({ pages: 13, text: 'cat cat cat cat cat' })
    const openCopy = async () => {
      const task = getDocument({ ...commonOptions, data: bytes.slice() })
      tasks.push(task)
      return task
    }
    let search = null
    // The list bound to a real search the way the reader binds it, in the
    // panel whose head counts the hits; the reader's own part is played by
    // plain functions.
    const Bound = {
      setup() {
        search = useSearch({
          pageCount: 13,
          openCopy,
          currentPage: () => 1,
          alive: () => true,
          pushBack() {},
          goToPage() {},
          setMatchReveal() {},
          revealPending() {},
          recordPageText() {},
          focusField() {},
          closeResults() {},
        })
        return () =>
          h(PagePanel, { value: 'results', hits: search.hits.value.length }, () =>
            h(SearchResults, {
              entries: search.groupHits.value,
              hitCount: search.hits.value.length,
              current: search.current.value,
              group: search.group.value,
              onChoose: search.choose,
              onMoveGroup: search.moveGroup,
            }),
          )
      },
    }
    const list = mount(Bound, {}, { width: 240 })
    mounted.push(list)
    const entries = () => [...list.element.querySelectorAll('.result-entry')]
    expect(entries()).toHaveLength(0)
    search.query.value = 'cat'
    await vi.waitFor(() => expect(list.element.querySelector('.panel-count').textContent).toBe('65'), {
      timeout: 10000,
    })
    expect(entries()).toHaveLength(30)
    await userEvent.click(list.element.querySelectorAll('.results-groups button')[1])
    expect(entries()).toHaveLength(30)
    expect(entries()[0].querySelector('strong').textContent).toBe('第 7 页')
  })
})
