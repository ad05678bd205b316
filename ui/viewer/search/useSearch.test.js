import { afterEach, describe, expect, it, vi } from 'vitest'
import { effectScope, watch } from 'vue'
import { commonOptions, getDocument } from '../pdfjs.js'
import { makePdf } from '../test-support/makePdf.js'
import { PAGES_IN_FLIGHT, QUERY_DELAY_MS, STATUS_INTERVAL_MS, useSearch } from './useSearch.js'

const tasks = []
const scopes = []
afterEach(async () => {
  vi.useRealTimers()
  vi.restoreAllMocks()
  scopes.splice(0).forEach((scope) => scope.stop())
  await Promise.all(tasks.splice(0).map((task) => task.destroy()))
})

async function openPdf(bytes) {
  const task = getDocument({ ...commonOptions, data: bytes.slice() })
  tasks.push(task)
  return task.promise
}

// A document as the loader gives it, with copies opened from the same bytes.
// `asked` lists the pages asked of any copy, in order; `arriving(page, proxy)`
// may hold a page back; `copies` holds each copy as { destroy, ended }: the
// spy on its loading task's `destroy` and a promise of its first call.
async function documentOf(bytes, { arriving } = {}) {
  const doc = { pdf: await openPdf(bytes), asked: [], copies: [] }
  doc.openCopy = async () => {
    const task = getDocument({ ...commonOptions, data: bytes.slice() })
    tasks.push(task)
    const ended = Promise.withResolvers()
    const destroy = task.destroy.bind(task)
    const destroySpy = vi.spyOn(task, 'destroy').mockImplementation(() => {
      ended.resolve()
      return destroy()
    })
    doc.copies.push({ destroy: destroySpy, ended: ended.promise })
    task.promise.then(
      (copy) => {
        const getPage = copy.getPage.bind(copy)
        vi.spyOn(copy, 'getPage').mockImplementation(async (page) => {
          doc.asked.push(page)
          const proxy = await getPage(page)
          await arriving?.(page, proxy)
          return proxy
        })
      },
      () => {},
    )
    return task
  }
  return doc
}

// `texts`: the text of each page, null for a page without text.
const documentWith = (texts, options) => documentOf(makePdf({ pages: texts.map((text) => ({ text })) }), options)
const pagesWith = (count, textOf) => Array.from({ length: count }, (_, index) => textOf(index + 1))

// Stands in for the reader, whose wiring to the search is built apart: a
// current page and a record of what the search asked of it.
function readerFor(doc, { current = 1 } = {}) {
  const view = { current, alive: true, texts: new Map() }
  const calls = []
  const reader = {
    pageCount: doc.pdf.numPages,
    openCopy: doc.openCopy,
    currentPage: () => view.current,
    alive: () => view.alive,
    pushBack: () => calls.push(['pushBack', view.current]),
    goToPage: async (page) => {
      calls.push(['goToPage', page])
      view.current = page
    },
    setMatchReveal: (on) => calls.push(['matchReveal', on]),
    revealPending: () => calls.push(['revealPending', view.current]),
    recordPageText: (page, hasText) => view.texts.set(page, hasText),
    focusField: () => calls.push(['focusField']),
    closeResults: () => calls.push(['closeResults']),
  }
  return { view, calls, reader }
}

function searchFor(reader, remembered) {
  const scope = effectScope()
  scopes.push(scope)
  return scope.run(() => useSearch(reader, remembered))
}

// Resolves as soon as `condition` holds, checked on every change it reads.
function until(condition) {
  return new Promise((resolve) => {
    const stopWatching = watch(
      condition,
      (met) => {
        if (!met) return
        queueMicrotask(() => stopWatching())
        resolve()
      },
      { flush: 'sync', immediate: true },
    )
  })
}

const typed = async (search, query) => {
  search.query.value = query
  await until(() => !search.searching.value)
}

describe('the search of a document', () => {
  it('jumps once to the first of hits on pages 3 and 9 and leaves the place on the back stack', async () => {
    const doc = await documentWith(
      pagesWith(20, (page) => ([3, 9].includes(page) ? 'the needle here' : `Page ${page}`)),
    )
    const { view, calls, reader } = readerFor(doc)
    const search = searchFor(reader)
    await typed(search, 'NEEDLE')
    expect(calls).toEqual([
      ['pushBack', 1],
      ['matchReveal', true],
      ['goToPage', 3],
      ['revealPending', 3],
    ])
    expect(search.hits.value).toEqual([
      { page: 3, local: 0, snippet: 'the needle here' },
      { page: 9, local: 0, snippet: 'the needle here' },
    ])
    expect(search.status.value).toBe('第 1 / 2 处')
    expect(search.matchesOf(3)).toEqual([[{ item: 0, start: 4, end: 10 }]])
    expect(search.matchesOf(4)).toBeUndefined()
    expect([search.activeOn(3), search.activeOn(9)]).toEqual([0, -1])
    expect([search.pagesSearched.value, search.searchablePages.value, search.failedPages.value]).toEqual([20, 20, 0])
    expect([...view.texts]).toEqual(pagesWith(20, (page) => [page, true]))
  })

  it('steps round at both ends, each step a place on the back stack', async () => {
    const doc = await documentWith(pagesWith(10, (page) => ([3, 9].includes(page) ? 'needle' : 'hay')))
    const { view, calls, reader } = readerFor(doc)
    const search = searchFor(reader)
    await typed(search, 'needle')
    calls.length = 0
    await search.step(-1)
    expect([search.current.value, view.current, search.status.value]).toEqual([1, 9, '第 2 / 2 处'])
    expect([search.activeOn(3), search.activeOn(9)]).toEqual([-1, 0])
    await search.step(+1)
    expect([search.current.value, view.current]).toEqual([0, 3])
    expect(calls).toEqual([
      ['pushBack', 3],
      ['matchReveal', true],
      ['goToPage', 9],
      ['revealPending', 9],
      ['pushBack', 9],
      ['matchReveal', true],
      ['goToPage', 3],
      ['revealPending', 3],
    ])
  })

  it('stays on the page when the chosen hit is on the current page', async () => {
    const doc = await documentWith(['needle and needle', 'hay'])
    const { calls, reader } = readerFor(doc)
    const search = searchFor(reader)
    await typed(search, 'needle')
    calls.length = 0
    await search.choose(1)
    expect(calls).toEqual([
      ['pushBack', 1],
      ['matchReveal', true],
      ['revealPending', 1],
    ])
    expect(search.hits.value.map((hit) => [hit.page, hit.local])).toEqual([
      [1, 0],
      [1, 1],
    ])
    expect(search.activeOn(1)).toBe(1)
  })

  it('shows 65 hits in groups of 30, 30 and 5 and follows the current hit into its group', async () => {
    const doc = await documentWith(pagesWith(13, () => 'cat cat cat cat cat'))
    const { reader } = readerFor(doc)
    const search = searchFor(reader)
    await typed(search, 'cat')
    expect(search.hits.value).toHaveLength(65)
    const groups = []
    for (let moves = 0; moves < 4; moves += 1) {
      const shown = search.groupHits.value
      groups.push([search.group.value, shown.length, shown[0].index, shown.at(-1).index])
      search.moveGroup(+1)
    }
    expect(groups).toEqual([
      [0, 30, 0, 29],
      [1, 30, 30, 59],
      [2, 5, 60, 64],
      [2, 5, 60, 64],
    ])
    expect(search.groupHits.value[0]).toEqual({ index: 60, page: 13, local: 0, snippet: 'cat cat cat cat cat' })
    expect(search.current.value).toBe(0)
    search.moveGroup(-1)
    search.moveGroup(-1)
    search.moveGroup(-1)
    expect(search.group.value).toBe(0)
    await search.choose(29)
    expect(search.group.value).toBe(0)
    await search.step(+1)
    expect([search.current.value, search.group.value]).toEqual([30, 1])
    await search.step(-1)
    expect(search.group.value).toBe(0)
  })

  it.each([
    ['a document without text', pagesWith(4, () => null), '没有可检索文字，可能是扫描件'],
    [
      '3 of 10 pages with text and no match',
      pagesWith(10, (page) => ([2, 5, 7].includes(page) ? 'hay' : null)),
      '未找到匹配文字 · 可检索 3/10 页',
    ],
  ])('reports %s', async (_, texts, status) => {
    const doc = await documentWith(texts)
    const { view, calls, reader } = readerFor(doc)
    const search = searchFor(reader)
    await typed(search, 'needle')
    expect(search.status.value).toBe(status)
    expect(calls).toEqual([])
    expect([...view.texts.values()]).toEqual(texts.map((text) => text !== null))
  })

  it('counts a page whose text cannot be read as failed and goes on', async () => {
    const doc = await documentOf(withBrokenPage(makePdf({ pages: 3 }), 2))
    const { view, reader } = readerFor(doc)
    const search = searchFor(reader)
    await typed(search, 'needle')
    expect([search.pagesSearched.value, search.searchablePages.value, search.failedPages.value]).toEqual([3, 2, 1])
    expect([...view.texts]).toEqual([
      [1, true],
      [3, true],
    ])
    expect(search.status.value).toBe('未找到匹配，部分页面无法读取 · 可检索 2/3 页')
    await typed(search, 'Page 3')
    expect(search.hits.value.map((hit) => hit.page)).toEqual([3])
  })

  it("reads the texts from copies of the document, never from the reader's own, and ends them", async () => {
    const doc = await documentWith(pagesWith(20, (page) => (page === 3 ? 'needle' : 'hay')))
    const ownPages = vi.spyOn(doc.pdf, 'getPage')
    const { view, reader } = readerFor(doc)
    const search = searchFor(reader)
    await typed(search, 'needle')
    expect(view.current).toBe(3)
    expect(ownPages).not.toHaveBeenCalled()
    expect(doc.asked).toEqual(pagesWith(20, (page) => page))
    expect(doc.copies.length).toBe(1)
    await doc.copies[0].ended
    expect(doc.copies[0].destroy).toHaveBeenCalledOnce()
  })

  it('keeps the next pages on their way while matching one, and ends its copy once they are in when it stops', async () => {
    const doc = await documentWith(pagesWith(24, () => 'hay'))
    const lastAsked = 4 + PAGES_IN_FLIGHT
    const { reader } = readerFor(doc)
    const search = searchFor(reader)
    search.query.value = 'needle'
    const run = search.runSearch()
    // Page 4 is matched while the pages after it are on their way.
    await until(() => search.pagesSearched.value >= 4)
    expect(doc.asked).toEqual(pagesWith(lastAsked, (page) => page))
    const [copy] = doc.copies
    expect(copy.destroy).not.toHaveBeenCalled()
    search.stop()
    await run
    await copy.ended
    expect(copy.destroy).toHaveBeenCalledOnce()
    expect(doc.asked.length).toBe(lastAsked)
  })

  it("keeps the hits in page order when a page's text comes after the texts of the pages behind it", async () => {
    const arrived = []
    let page4Arrived = () => {}
    const page4 = new Promise((resolve) => (page4Arrived = resolve))
    const doc = await documentWith(
      pagesWith(6, (page) => (page >= 2 ? `needle ${page}` : 'hay')),
      {
        arriving: async (page) => {
          if (page === 2) await page4
          arrived.push(page)
          if (page === 4) page4Arrived()
        },
      },
    )
    const searched = []
    const { view, reader } = readerFor(doc)
    const search = searchFor(reader)
    scopes.at(-1).run(() => watch(search.pagesSearched, (page) => searched.push(page), { flush: 'sync' }))
    await typed(search, 'needle')
    expect(arrived.indexOf(2)).toBeGreaterThan(arrived.indexOf(4))
    expect(searched.filter((page) => page > 0)).toEqual([1, 2, 3, 4, 5, 6])
    expect(search.hits.value.map((hit) => [hit.page, hit.snippet])).toEqual(
      pagesWith(5, (index) => [index + 1, `needle ${index + 1}`]),
    )
    expect(view.current).toBe(2)
  })

  it('gives the browser a turn after every eighth page', async () => {
    const doc = await documentWith(pagesWith(20, () => 'hay'))
    const { reader } = readerFor(doc)
    const search = searchFor(reader)
    const turnsAt = []
    const setTimeout = globalThis.setTimeout
    vi.spyOn(globalThis, 'setTimeout').mockImplementation((callback, delay, ...rest) => {
      if (delay === 0) turnsAt.push(search.pagesSearched.value)
      return setTimeout(callback, delay, ...rest)
    })
    search.query.value = 'needle'
    await search.runSearch()
    expect(turnsAt).toEqual([8, 16])
  })
})

describe('the query', () => {
  it('starts a search 180 ms after its last change', async () => {
    const doc = await documentWith(['needle', 'hay', 'needle'])
    const { reader } = readerFor(doc)
    const search = searchFor(reader)
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    search.query.value = 'n'
    vi.advanceTimersByTime(100)
    search.query.value = 'ne'
    vi.advanceTimersByTime(QUERY_DELAY_MS - 1)
    expect([search.searching.value, search.status.value]).toEqual([true, '检索 0/3 页'])
    // The copy to read from opens while typing pauses, once for both changes.
    expect([doc.copies.length, doc.asked]).toEqual([1, []])
    vi.advanceTimersByTime(1)
    vi.useRealTimers()
    await until(() => !search.searching.value)
    expect([doc.copies.length, doc.asked]).toEqual([1, [1, 2, 3]])
    expect(search.hits.value.map((hit) => hit.page)).toEqual([1, 3])
  })

  it('stops a running search when it changes, and restarts the counters', async () => {
    const doc = await documentWith(
      pagesWith(
        24,
        (page) => [page >= 10 && 'alpha', [5, 15].includes(page) && 'beta'].filter(Boolean).join(' ') || 'hay',
      ),
    )
    const { calls, reader } = readerFor(doc)
    const search = searchFor(reader)
    const pagesSeen = []
    scopes
      .at(-1)
      .run(() => watch(search.hits, (hits) => pagesSeen.push(...hits.map((hit) => hit.page)), { flush: 'sync' }))
    search.query.value = 'alpha'
    await until(() => search.pagesSearched.value >= 2)
    search.query.value = 'beta'
    expect([search.hits.value, search.pagesSearched.value, search.searching.value]).toEqual([[], 0, true])
    expect(search.status.value).toBe('检索 0/24 页')
    await until(() => !search.searching.value)
    expect(search.hits.value.map((hit) => hit.page)).toEqual([5, 15])
    expect(new Set(pagesSeen)).toEqual(new Set([5, 15]))
    expect(calls.filter(([call]) => call === 'pushBack')).toEqual([['pushBack', 1]])
    expect(search.pagesSearched.value).toBe(24)
  })

  it('asks for a keyword when blank', async () => {
    const doc = await documentWith(['needle'])
    const { reader } = readerFor(doc)
    const search = searchFor(reader)
    await typed(search, 'needle')
    search.query.value = '   '
    expect([search.searching.value, search.hits.value, search.status.value]).toEqual([false, [], '输入关键词开始查找'])
  })
})

describe('the search bar and the reader', () => {
  it('shows the count of a running search once an interval, and its end at once', async () => {
    const doc = await documentWith(pagesWith(40, () => 'hay'))
    const { reader } = readerFor(doc)
    const search = searchFor(reader)
    // The bar's interval runs on a clock of the test's own; every other timer
    // (the delay of the query, the turns) runs as it would.
    const held = new Map()
    let lastId = 0
    const setTimeout = globalThis.setTimeout
    const clearTimeout = globalThis.clearTimeout
    vi.spyOn(globalThis, 'setTimeout').mockImplementation((callback, delay, ...rest) => {
      if (delay !== STATUS_INTERVAL_MS) return setTimeout(callback, delay, ...rest)
      lastId -= 1
      held.set(lastId, callback)
      return lastId
    })
    vi.spyOn(globalThis, 'clearTimeout').mockImplementation((id) => (held.has(id) ? held.delete(id) : clearTimeout(id)))
    const intervalEnds = () => {
      const due = [...held.values()]
      held.clear()
      due.forEach((callback) => callback())
    }
    const shown = []
    let changes = 0
    scopes.at(-1).run(() => {
      watch(search.shownStatus, (text) => shown.push(text), { flush: 'sync' })
      watch(search.status, () => (changes += 1), { flush: 'sync' })
    })
    search.query.value = 'needle'
    await until(() => search.pagesSearched.value >= 10)
    intervalEnds()
    await until(() => search.pagesSearched.value >= 12)
    intervalEnds()
    // An interval in which the count stood still: its next move shows at once.
    intervalEnds()
    await until(() => !search.searching.value)
    expect(shown).toEqual(['检索 0/40 页', '检索 10/40 页', '检索 12/40 页', '检索 13/40 页', '未找到匹配文字'])
    expect(changes).toBeGreaterThan(40)
    // The end left no interval running.
    expect(held.size).toBe(0)
  })

  it('opens with the focus in the field', async () => {
    const doc = await documentWith(['hay'])
    const { calls, reader } = readerFor(doc)
    const search = searchFor(reader)
    await search.openBar()
    expect([search.open.value, calls]).toEqual([true, [['focusField']]])
  })

  it('closes in the middle of a search, leaving nothing of it', async () => {
    const doc = await documentWith(pagesWith(24, (page) => (page === 1 || page > 10 ? 'needle' : 'hay')))
    const { calls, reader } = readerFor(doc)
    const search = searchFor(reader, { query: 'needle', open: true, hit: 0 })
    const run = search.resume()
    await until(() => search.pagesSearched.value >= 2)
    search.close()
    await run
    expect([search.open.value, search.query.value, search.searching.value]).toEqual([false, '', false])
    expect([search.hits.value, search.pagesSearched.value, search.matchesOf(1)]).toEqual([[], 0, undefined])
    expect(calls).toEqual([['matchReveal', false], ['closeResults']])
    // Nothing was asked for after the pages on their way when it closed.
    expect(doc.asked.length).toBeLessThanOrEqual(2 + PAGES_IN_FLIGHT)
    expect(search.status.value).toBe('输入关键词开始查找')
  })

  it.each([
    ['found', 40, 40, '第 41 / 65 处'],
    ['beyond the hits found', 65, 0, '第 1 / 65 处'],
  ])('restores a remembered hit %s without a jump', async (_, remembered, current, status) => {
    const doc = await documentWith(pagesWith(13, () => 'cat cat cat cat cat'))
    const { calls, reader } = readerFor(doc)
    const search = searchFor(reader, { query: 'cat', open: true, hit: remembered })
    expect(search.group.value).toBe(Math.floor(remembered / 30))
    await search.resume()
    expect([search.current.value, search.status.value]).toEqual([current, status])
    expect(calls).toEqual([])
    expect(search.remember()).toEqual({ query: 'cat', open: true, hit: current })
  })

  it('keeps a hit chosen while the remembered one is still being looked for', async () => {
    const doc = await documentWith(pagesWith(13, () => 'cat cat cat cat cat'))
    const { reader } = readerFor(doc)
    const search = searchFor(reader, { query: 'cat', open: true, hit: 40 })
    const run = search.resume()
    await until(() => search.hits.value.length >= 10)
    await search.choose(3)
    await run
    expect([search.current.value, search.hits.value.length]).toEqual([3, 65])
  })

  it('stops for good when the reader ends', async () => {
    const doc = await documentWith(pagesWith(24, () => 'hay'))
    const { reader } = readerFor(doc)
    const search = searchFor(reader)
    search.query.value = 'hay'
    const run = search.runSearch()
    await until(() => search.pagesSearched.value >= 2)
    search.stop()
    await run
    const pagesRead = doc.asked.length
    expect(search.pagesSearched.value).toBe(2)
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    search.query.value = 'hay again'
    search.stop()
    vi.advanceTimersByTime(10 * QUERY_DELAY_MS)
    expect(doc.asked.length).toBe(pagesRead)
    // The copy opened for the query typed after the end is ended with it.
    await Promise.all(doc.copies.map((copy) => copy.ended))
  })
})

// The file with page `page`'s object turned into a page-tree node whose
// kids are no list: a tree that counts the page but cannot give it. Written
// over bytes of equal length, so that the cross-reference table stays right
// and only that one page fails.
function withBrokenPage(file, page) {
  const text = new TextDecoder('latin1').decode(file)
  const head = `\n${4 + (page - 1) * 2} 0 obj\n`
  const start = text.indexOf(head) + head.length
  const end = text.indexOf('\nendobj', start)
  const broken = text.slice(0, start) + '<< /Type /Pages /Count 1 /Kids 5 >>'.padEnd(end - start, ' ') + text.slice(end)
  return Uint8Array.from(broken, (char) => char.charCodeAt(0))
}
