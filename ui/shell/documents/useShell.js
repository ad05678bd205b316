// The shell's state and operations: the document slots (one per tab), the
// open queue and its processing, activation with the recent list, closing
// tabs, reading-position tracking and saving. `App` draws it and wires it to
// the host; the viewer's functions come in as `viewer`, so the pipeline can
// also be driven with stand-ins.
import { computed, markRaw, nextTick, reactive, ref, shallowRef, watch } from 'vue'
import {
  canDrain, documentIdentity, neighbourAfterClose, pathKey, sameDocument, samePath, sourceName, isPdfName,
  withoutPath, withRecentEntry,
} from './documentRules.js'
import { historyEnabled, loadRecent, restoreTabs, saveHistory } from './history.js'
import { shownMessage } from '../texts/hostMessage.js'
import { textPair } from '../../common/i18n.js'

const SAVE_DELAY_MS = 180
const mismatch = textPair('所选 PDF 与原记录不匹配。可通过“打开文件”单独打开。',
  'This PDF does not match the original. Use Open file to open it separately.')

// `viewer`: { openPdfDocument, closePdfDocument, describeOpenError, normalizePosition }.
// `requestPassword(retry)`: the password prompt. `reader()`: the mounted Reader, if any.
export function useShell({ viewer, requestPassword, reader, ready: startReady }) {
  const mode = ref('read')
  const slots = reactive([])
  const activeSlot = shallowRef(null)
  const activeDoc = shallowRef(null)
  const recent = ref(loadRecent())
  // The toast's message: a foreign text, or a text pair of the page's own.
  const errorText = ref('')
  const notice = ref('')
  const position = shallowRef(viewer.normalizePosition(undefined, 1))
  // What a new Reader starts from: the position at activation. Kept apart from
  // `position`, which follows every scroll frame, so that the Reader is not
  // patched on each of them.
  const initialPosition = shallowRef(position.value)
  const opening = ref(false)
  const ready = ref(startReady)
  const settingsOpen = ref(false)
  // Work of other features that makes the shell busy (conversion, output
  // dialog, printing, page-image copy, update); each sets its own flag.
  const work = reactive({ converting: false, choosingOutput: false, printOpen: false, printPreparing: false,
    copying: false, updating: false })
  const busy = computed(() => opening.value || Object.values(work).some(Boolean))
  const queue = []
  // The conversion panel's choices follow activations and mode changes.
  const activateHooks = []
  const modeHooks = []
  let unmounted = false
  let saveTimer = null

  function save() {
    if (!ready.value) return
    try {
      saveHistory(recent.value, slots, activeSlot.value)
    } catch {
      errorText.value = textPair('本地阅读记录保存失败，文档仍可正常阅读。', 'Unable to save recent files.')
    }
  }

  function cancelDelayedSave() {
    clearTimeout(saveTimer)
    saveTimer = null
  }

  function onPosition(id, value) {
    const doc = activeDoc.value
    if (!doc || id !== doc.id) return
    const slot = activeSlot.value
    position.value = value
    slot.position = value
    const entry = slot.path ? recent.value.find((other) => samePath(other.path, slot.path)) : undefined
    if (entry) entry.position = value
    if (slot.remember && historyEnabled.value) {
      cancelDelayedSave()
      saveTimer = setTimeout(() => {
        saveTimer = null
        save()
      }, SAVE_DELAY_MS)
    }
  }

  function capture() {
    const view = reader()
    const doc = activeDoc.value
    if (view && doc && view.documentId === doc.id) onPosition(doc.id, view.capture())
  }

  function flush() {
    capture()
    cancelDelayedSave()
    save()
  }

  function activate(slot, nextMode = mode.value) {
    const doc = slot?.file ?? null
    if (slot === activeSlot.value && doc === activeDoc.value && nextMode === mode.value) return
    capture()
    activeSlot.value = slot
    activeDoc.value = doc
    mode.value = doc ? nextMode : 'read'
    notice.value = ''
    errorText.value = ''
    for (const hook of activateHooks) hook()
    if (doc) {
      position.value = viewer.normalizePosition(slot.position, slot.pages)
      initialPosition.value = position.value
      if (slot.path && slot.remember && historyEnabled.value) {
        recent.value = withRecentEntry(recent.value, {
          name: slot.name, path: slot.path, time: new Date().toISOString(), pages: slot.pages,
          fingerprint: slot.fingerprint, revision: slot.revision, position: position.value,
        })
      }
    }
    save()
  }

  function changeMode(nextMode) {
    if (busy.value || nextMode === mode.value) return
    capture()
    const previous = mode.value
    mode.value = nextMode
    for (const hook of modeHooks) hook(previous, nextMode, activeDoc.value !== null)
    errorText.value = ''
  }

  function enqueue(requests) {
    for (const request of requests) queue.push({ ...request, mode: request.mode ?? mode.value })
  }

  function queueOpen(requests) {
    enqueue(requests)
    drain()
  }

  async function drain() {
    const state = { ready: ready.value, pending: queue.length, busy: busy.value, settingsOpen: settingsOpen.value,
      unmounted }
    if (!canDrain(state)) return
    opening.value = true
    errorText.value = ''
    const failures = []
    while (queue.length > 0 && !unmounted) {
      const request = queue.shift()
      try {
        await openRequest(request)
      } catch (error) {
        if (unmounted) break
        const message = error === mismatch ? mismatch : viewer.describeOpenError(error)
        if (request.slot && !request.relocate) {
          request.slot.problem = message
          activate(request.slot, 'read')
        } else {
          const name = sourceName(request.source)
          failures.push([`${name} · ${shownMessage(message, 'zh')}`, `${name} · ${shownMessage(message, 'en')}`])
        }
      }
    }
    opening.value = false
    if (failures.length > 0) {
      errorText.value = textPair(failures.map(([line]) => line).join('\n'), failures.map(([, line]) => line).join('\n'))
    }
  }

  async function openRequest(request) {
    const { source, relocate } = request
    const isPath = typeof source === 'string'
    const slot = request.slot ?? (isPath && !relocate ? slots.find((other) => samePath(other.path, source)) : null) ?? null
    request.slot = slot
    if (slot?.file && !relocate) {
      activate(slot, request.mode)
      return
    }
    if (!isPath && !isPdfName(source.name)) throw '请选择 PDF 文件。'
    const doc = await viewer.openPdfDocument(source, requestPassword)
    if (unmounted) {
      await viewer.closePdfDocument(doc)
      return
    }
    const identity = documentIdentity(doc)
    if (relocate && !sameDocument(relocate, identity)) {
      await viewer.closePdfDocument(doc)
      throw mismatch
    }
    const target = (doc.path ? slots.find((other) => samePath(other.path, doc.path)) : null) ?? slot
      ?? reactive({ id: doc.id, name: doc.name, path: doc.path, remember: historyEnabled.value })
    if (relocate) recent.value = withoutPath(recent.value, relocate.path)
    const recentEntry = doc.path ? recent.value.find((entry) => samePath(entry.path, doc.path)) : undefined
    if (target.file) {
      await viewer.closePdfDocument(doc)
    } else {
      const record = relocate ?? slot ?? recentEntry
      Object.assign(target, {
        name: doc.name, path: doc.path, pages: doc.pdf.numPages, ...identity, file: markRaw(doc), problem: undefined,
        position: record && sameDocument(record, identity) ? record.position : undefined,
      })
    }
    if (slot && slot !== target) slots.splice(slots.indexOf(slot), 1)
    if (!slots.includes(target)) slots.push(target)
    activate(target, request.mode)
    save()
  }

  function restoreSlots(files) {
    const restored = files.map((file) => reactive({
      id: crypto.randomUUID(), name: file.name, path: file.path, remember: true, pages: file.pages,
      fingerprint: file.fingerprint, revision: file.revision, position: file.position,
    }))
    slots.push(...restored)
    return restored
  }

  // Start-up's last step: the saved active tab loads when nothing else waits;
  // otherwise the waiting files open and restored tabs load when selected.
  function begin(restored, activePath) {
    ready.value = true
    if (queue.length > 0 || restored.length === 0) return drain()
    const slot = restored.find((other) => samePath(other.path, activePath)) ?? restored[0]
    queueOpen([{ source: slot.path, slot, mode: 'read' }])
  }

  function selectSlot(slot) {
    if (busy.value) return
    if (slot.file || slot.problem) activate(slot)
    else queueOpen([{ source: slot.path, slot }])
  }

  async function closeSlot(slot) {
    if (busy.value || !slots.includes(slot)) return
    const index = slots.indexOf(slot)
    slots.splice(index, 1)
    if (slot === activeSlot.value) {
      const neighbour = neighbourAfterClose(slots, index)
      if (neighbour && (neighbour.file || neighbour.problem)) {
        activate(neighbour)
      } else {
        activate(null)
        if (neighbour) queueOpen([{ source: neighbour.path, slot: neighbour }])
      }
    }
    save()
    await nextTick()
    if (slot.file) {
      const doc = slot.file
      slot.file = undefined
      await viewer.closePdfDocument(doc)
    }
  }

  function removeHistory(path = null) {
    recent.value = path === null ? [] : withoutPath(recent.value, path)
    const key = path === null ? null : pathKey(path)
    for (const slot of slots) {
      if (key === null || (slot.path && pathKey(slot.path) === key)) slot.remember = false
    }
    save()
  }

  watch(historyEnabled, (enabled) => {
    if (enabled) return save()
    restoreTabs.value = false
    removeHistory()
  })
  watch(restoreTabs, save)
  watch([busy, settingsOpen], drain)

  // Page teardown, while the Reader still stands: nothing more opens and the
  // state is saved once more with the place being read.
  function stop() {
    unmounted = true
    queue.length = 0
    flush()
  }

  // After the views are gone: every open document is ended.
  function closeAll() {
    for (const slot of slots) {
      if (!slot.file) continue
      viewer.closePdfDocument(slot.file)
      slot.file = undefined
    }
  }

  return {
    mode, slots, activeSlot, activeDoc, recent, errorText, notice, position, initialPosition, opening, ready,
    settingsOpen, work, busy,
    save, capture, flush, onPosition, activate, changeMode, enqueue, queueOpen, drain, restoreSlots, begin, selectSlot,
    closeSlot, removeHistory, stop, closeAll,
    onActivate: (hook) => activateHooks.push(hook),
    onModeChange: (hook) => modeHooks.push(hook),
  }
}
