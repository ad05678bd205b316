import { effectScope, nextTick, ref } from 'vue'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { normalizePosition } from '../../viewer/position.js'
import { useBusy } from '../frame/useBusy.js'
import { shownMessage } from '../texts/hostMessage.js'
import { historyEnabled, restoreTabs } from './history.js'
import { useDocuments } from './useDocuments.js'

// A stand-in for the viewer's loader: each known path opens as a document
// with the given fingerprint; the host may report another path for it.
function standInViewer(files) {
  const viewer = {
    opened: [],
    closed: [],
    async openPdfDocument(source) {
      const path = typeof source === 'string' ? source : ''
      viewer.opened.push(path || source.name)
      const known = typeof source === 'string' ? files[source] : { fingerprint: `fp-${source.name}` }
      if (!known) throw '文件不存在或无法访问，请重新选择文件。'
      await known.wait
      const reported = known.reported ?? path
      return {
        id: crypto.randomUUID(),
        name: reported.split('/').pop() || source.name,
        path: reported,
        size: 100,
        pdf: { numPages: 5, fingerprints: [known.fingerprint, null] },
        task: null,
        password: '',
      }
    },
    async closePdfDocument(doc) {
      viewer.closed.push(doc)
    },
    describeOpenError: (error) => (typeof error === 'string' ? error : `无法打开 PDF：${error.message}`),
    normalizePosition,
  }
  return viewer
}

let scope
function start(files, { ready = true } = {}) {
  const viewer = standInViewer(files)
  scope = effectScope()
  const shell = scope.run(() => {
    const activity = useBusy()
    const messages = { toast: ref(''), notice: ref('') }
    const settingsOpen = ref(false)
    const documents = useDocuments({
      viewer,
      requestPassword: async () => '',
      reader: () => null,
      ready,
      ...activity,
      settingsOpen,
      ...messages,
    })
    return { ...documents, ...activity, ...messages, settingsOpen }
  })
  return { shell, viewer }
}
const settle = () => new Promise((resolve) => setTimeout(resolve, 0))
const names = (shell) => shell.slots.map((slot) => slot.name)
const stored = (key) => JSON.parse(localStorage.getItem(key))
const toast = (shell, lang = 'zh') => shownMessage(shell.toast.value, lang)

beforeEach(() => {
  localStorage.clear()
  historyEnabled.value = true
  restoreTabs.value = false
})
afterEach(() => {
  scope.stop()
  vi.useRealTimers()
})

const pdf = (name, extra = {}) => [`/d/${name}`, { fingerprint: `fp-${name}`, ...extra }]

describe('opening', () => {
  it('opens a file once, whatever the spelling of its path, in the requested mode', async () => {
    const { shell, viewer } = start(Object.fromEntries([pdf('a.pdf')]))
    shell.queueOpen([{ source: '/d/a.pdf' }])
    await settle()
    shell.queueOpen([{ source: '/d//./a.pdf', mode: 'images' }])
    await settle()
    expect(viewer.opened).toEqual(['/d/a.pdf'])
    expect(names(shell)).toEqual(['a.pdf'])
    expect(shell.mode.value).toBe('images')
    shell.queueOpen([{ source: '/d/A.pdf' }])
    await settle()
    expect(viewer.opened).toEqual(['/d/a.pdf', '/d/A.pdf'])
  })

  it('closes a second load when the host reports the path of an open tab', async () => {
    const { shell, viewer } = start(
      Object.fromEntries([
        pdf('a.pdf'),
        ['/link/a.pdf', { fingerprint: 'fp-a.pdf', reported: '/d/a.pdf' }],
        pdf('b.pdf'),
      ]),
    )
    shell.queueOpen([{ source: '/d/a.pdf' }, { source: '/d/b.pdf' }])
    await settle()
    const first = shell.slots[0]
    shell.queueOpen([{ source: '/link/a.pdf' }])
    await settle()
    expect(names(shell)).toEqual(['a.pdf', 'b.pdf'])
    expect(shell.activeSlot.value).toBe(first)
    expect(viewer.closed).toHaveLength(1)
    expect(viewer.closed[0]).not.toBe(first.file)
  })

  it('reports failed files in one toast and keeps a failed tab with its problem', async () => {
    const { shell } = start(Object.fromEntries([pdf('a.pdf')]))
    const restored = shell.restoreSlots([{ name: 'gone.pdf', path: '/d/gone.pdf', fingerprint: 'fp-gone' }])
    shell.queueOpen([{ source: '/d/missing.pdf' }, { source: new File(['x'], 'notes.txt') }, { source: '/d/a.pdf' }])
    await settle()
    expect(toast(shell)).toBe('missing.pdf · 文件不存在或无法访问，请重新选择文件。\nnotes.txt · 请选择 PDF 文件。')
    expect(toast(shell, 'en')).toBe(
      'missing.pdf · File missing or inaccessible. Choose it again.\nnotes.txt · Choose a PDF file.',
    )
    shell.selectSlot(restored[0])
    await settle()
    expect(shell.activeSlot.value).toBe(restored[0])
    expect(restored[0].problem).toBe('文件不存在或无法访问，请重新选择文件。')
    expect(shell.mode.value).toBe('read')
  })

  it('waits while not ready, busy or in settings, and takes requests queued during a run', async () => {
    let release
    const wait = new Promise((resolve) => {
      release = resolve
    })
    const { shell, viewer } = start(Object.fromEntries([pdf('a.pdf', { wait }), pdf('b.pdf'), pdf('c.pdf')]), {
      ready: false,
    })
    shell.queueOpen([{ source: '/d/a.pdf' }])
    await settle()
    expect(viewer.opened).toEqual([])
    shell.settingsOpen.value = true
    shell.begin([], '')
    await settle()
    expect(viewer.opened).toEqual([])
    shell.settingsOpen.value = false
    await settle()
    expect(viewer.opened).toEqual(['/d/a.pdf'])
    expect(shell.busy.value).toBe(true)
    shell.queueOpen([{ source: '/d/b.pdf' }])
    shell.queueOpen([{ source: '/d/c.pdf' }])
    release()
    await settle()
    expect(viewer.opened).toEqual(['/d/a.pdf', '/d/b.pdf', '/d/c.pdf'])
    expect(names(shell)).toEqual(['a.pdf', 'b.pdf', 'c.pdf'])
    expect(shell.opening.value).toBe(false)
  })
})

describe('work modes', () => {
  it('changes the mode only when it differs and the shell is not busy', async () => {
    const { shell } = start({})
    shell.toast.value = 'kept'
    shell.changeMode('read')
    expect(shell.toast.value).toBe('kept')
    shell.work.converting = true
    shell.changeMode('word')
    expect(shell.mode.value).toBe('read')
    shell.work.converting = false
    shell.changeMode('word')
    expect(shell.mode.value).toBe('word')
    expect(shell.toast.value).toBe('')
  })
})

describe('start-up with saved tabs', () => {
  const saved = [
    { name: 'a.pdf', path: '/d/a.pdf', fingerprint: 'fp-a.pdf', position: { page: 3 } },
    { name: 'b.pdf', path: '/d/b.pdf', fingerprint: 'fp-b.pdf', position: { page: 4 } },
  ]
  it('loads only the saved active tab, at its saved place', async () => {
    const { shell, viewer } = start(Object.fromEntries([pdf('a.pdf'), pdf('b.pdf')]), { ready: false })
    shell.begin(shell.restoreSlots(saved), '/d//b.pdf')
    await settle()
    expect(viewer.opened).toEqual(['/d/b.pdf'])
    expect(shell.activeSlot.value.name).toBe('b.pdf')
    expect(shell.position.value.page).toBe(4)
    shell.selectSlot(shell.slots[0])
    await settle()
    expect(viewer.opened).toEqual(['/d/b.pdf', '/d/a.pdf'])
    expect(shell.position.value.page).toBe(3)
  })

  it('opens waiting files instead and leaves the saved tabs unloaded', async () => {
    const { shell, viewer } = start(Object.fromEntries([pdf('a.pdf'), pdf('b.pdf'), pdf('c.pdf')]), { ready: false })
    const restored = shell.restoreSlots(saved)
    shell.enqueue([{ source: '/d/c.pdf', mode: 'read' }])
    shell.begin(restored, '/d/a.pdf')
    await settle()
    expect(viewer.opened).toEqual(['/d/c.pdf'])
    expect(names(shell)).toEqual(['a.pdf', 'b.pdf', 'c.pdf'])
  })

  it('falls back to the first saved tab', async () => {
    const { shell, viewer } = start(Object.fromEntries([pdf('a.pdf'), pdf('b.pdf')]), { ready: false })
    shell.begin(shell.restoreSlots(saved), '')
    await settle()
    expect(viewer.opened).toEqual(['/d/a.pdf'])
  })
})

describe('closing tabs', () => {
  async function threeTabs() {
    const started = start(Object.fromEntries([pdf('a.pdf'), pdf('b.pdf'), pdf('c.pdf')]))
    started.shell.queueOpen(['a', 'b', 'c'].map((n) => ({ source: `/d/${n}.pdf` })))
    await settle()
    return started
  }

  it('activates the right neighbour, then the left one, then nothing', async () => {
    const { shell, viewer } = await threeTabs()
    const [a, b, c] = shell.slots
    shell.activate(b)
    const closing = b.file
    await shell.closeSlot(b)
    expect(shell.activeSlot.value).toBe(c)
    expect(viewer.closed).toEqual([closing])
    await shell.closeSlot(c)
    expect(shell.activeSlot.value).toBe(a)
    await shell.closeSlot(a)
    expect(shell.activeSlot.value).toBeNull()
    expect(shell.activeDoc.value).toBeNull()
    expect(viewer.closed).toHaveLength(3)
  })

  it('queues an unloaded neighbour and shows nothing until it loads', async () => {
    const { shell, viewer } = start(Object.fromEntries([pdf('a.pdf'), pdf('b.pdf')]))
    const [, b] = shell.restoreSlots([
      { name: 'a.pdf', path: '/d/a.pdf' },
      { name: 'b.pdf', path: '/d/b.pdf' },
    ])
    shell.selectSlot(shell.slots[0])
    await settle()
    const closing = shell.closeSlot(shell.slots[0])
    expect(shell.activeSlot.value).toBeNull()
    await closing
    await settle()
    expect(viewer.opened).toEqual(['/d/a.pdf', '/d/b.pdf'])
    expect(shell.activeSlot.value).toBe(b)
  })
})

describe('history', () => {
  it('keeps one recent entry per file, newest first, at most 12', async () => {
    const files = Array.from({ length: 13 }, (_, i) => pdf(`${i}.pdf`))
    const { shell } = start(Object.fromEntries(files))
    shell.queueOpen(files.map(([path]) => ({ source: path })))
    await settle()
    shell.activate(shell.slots[3])
    expect(shell.recent.value.map((entry) => entry.name)).toEqual([
      '3.pdf',
      '12.pdf',
      '11.pdf',
      '10.pdf',
      '9.pdf',
      '8.pdf',
      '7.pdf',
      '6.pdf',
      '5.pdf',
      '4.pdf',
      '2.pdf',
      '1.pdf',
    ])
    expect(stored('vexa-recent')).toHaveLength(12)
  })

  it('saves a burst of positions once, 180 ms after the last', async () => {
    const { shell } = start(Object.fromEntries([pdf('a.pdf')]))
    shell.queueOpen([{ source: '/d/a.pdf' }])
    await settle()
    vi.useFakeTimers()
    const id = shell.activeDoc.value.id
    shell.onPosition(id, { ...shell.position.value, page: 2 })
    vi.advanceTimersByTime(100)
    shell.onPosition(id, { ...shell.position.value, page: 3 })
    shell.onPosition('another document', { ...shell.position.value, page: 5 })
    vi.advanceTimersByTime(179)
    expect(stored('vexa-recent')[0].position.page).toBe(1)
    vi.advanceTimersByTime(1)
    expect(stored('vexa-recent')[0].position.page).toBe(3)
    expect(shell.activeSlot.value.position.page).toBe(3)
  })

  it('reports a refused write and keeps reading', async () => {
    const { shell } = start(Object.fromEntries([pdf('a.pdf')]))
    const refuse = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError')
    })
    shell.queueOpen([{ source: '/d/a.pdf' }])
    await settle()
    refuse.mockRestore()
    expect(shell.activeSlot.value.file).toBeTruthy()
    expect(toast(shell)).toBe('本地阅读记录保存失败，文档仍可正常阅读。')
    expect(toast(shell, 'en')).toBe('Unable to save recent files.')
  })

  it('turning history off removes the stored history and restore tabs', async () => {
    restoreTabs.value = true
    const { shell } = start(Object.fromEntries([pdf('a.pdf')]))
    shell.queueOpen([{ source: '/d/a.pdf' }])
    await settle()
    expect(stored('vexa-reading-session').files).toHaveLength(1)
    historyEnabled.value = false
    await nextTick()
    expect(restoreTabs.value).toBe(false)
    expect(localStorage.getItem('vexa-recent')).toBeNull()
    expect(localStorage.getItem('vexa-reading-session')).toBeNull()
    expect(shell.slots[0].remember).toBe(false)
    historyEnabled.value = true
    await nextTick()
    shell.activate(null)
    shell.activate(shell.slots[0])
    expect(localStorage.getItem('vexa-recent')).toBeNull()
  })
})

describe('relocation', () => {
  it('refuses a different PDF and leaves the tab as it was', async () => {
    const { shell, viewer } = start(Object.fromEntries([pdf('other.pdf')]))
    const [slot] = shell.restoreSlots([{ name: 'gone.pdf', path: '/d/gone.pdf', fingerprint: 'fp-gone.pdf' }])
    shell.selectSlot(slot)
    await settle()
    shell.queueOpen([{ source: '/d/other.pdf', slot, relocate: slot, mode: 'read' }])
    await settle()
    expect(toast(shell)).toBe('other.pdf · 所选 PDF 与原记录不匹配。可通过“打开文件”单独打开。')
    expect(toast(shell, 'en')).toBe(
      'other.pdf · This PDF does not match the original. Use Open file to open it separately.',
    )
    expect(viewer.closed).toHaveLength(1)
    expect(slot.path).toBe('/d/gone.pdf')
    expect(slot.file).toBeUndefined()
    expect(shell.slots).toEqual([slot])
  })

  it('moves a recent entry to the new path with its reading position', async () => {
    localStorage.setItem(
      'vexa-recent',
      JSON.stringify([
        {
          name: 'old.pdf',
          path: '/old/a.pdf',
          time: '2026-01-01T00:00:00Z',
          pages: 5,
          fingerprint: 'fp-a.pdf',
          revision: '[null,100]',
          position: { page: 4, offset: 0.5 },
        },
      ]),
    )
    const { shell } = start(Object.fromEntries([pdf('a.pdf')]))
    shell.queueOpen([{ source: '/d/a.pdf', relocate: shell.recent.value[0], mode: 'read' }])
    await settle()
    expect(shell.recent.value.map((entry) => entry.path)).toEqual(['/d/a.pdf'])
    expect(shell.recent.value[0].position).toMatchObject({ page: 4, offset: 0.5 })
    expect(shell.position.value).toMatchObject({ page: 4, offset: 0.5 })
  })
})
