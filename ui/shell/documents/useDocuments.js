// The open documents: the slots (one per tab), the open queue and its
// processing, activation with the recent list, closing tabs, and saving.
// `App` draws them and wires them to the host; the viewer's functions come in
// as `viewer`, so the pipeline can also be driven with stand-ins.
import { markRaw, nextTick, reactive, ref, shallowRef, watch } from 'vue'
import { errorText } from '../../common/bridge.js'
import { textPair } from '../../common/i18n.js'
import { PASSWORD_CANCELLED } from '../../viewer/loading/documents.js'
import { shownMessage } from '../texts/hostMessage.js'
import {
  canDrain,
  documentIdentity,
  neighbourAfterClose,
  pathKey,
  sameDocument,
  samePath,
  sourceName,
  isPdfName,
  withoutPath,
  withRecentEntry,
} from './documentRules.js'
import { historyEnabled, loadRecent, restoreTabs, saveHistory } from './history.js'
import { useReadingPosition } from './useReadingPosition.js'

const mismatch = textPair(
  '所选 PDF 与原记录不匹配。可通过“打开文件”单独打开。',
  'This PDF does not match the original. Use Open file to open it separately.',
)

// `viewer`: { openPdfDocument, closePdfDocument, describeOpenError, normalizePosition }.
// `requestPassword(retry)`: the password prompt. `reader()`: the mounted Reader, if any.
// `opening`, `busy`: the shell's busy state (the queue raises `opening`);
// `settingsOpen`: opens wait while the settings dialog is open; `toast`,
// `notice`: the shell's messages.
export function useDocuments({
  viewer,
  requestPassword,
  reader,
  ready: startReady,
  opening,
  busy,
  settingsOpen,
  toast,
  notice,
}) {
  const mode = ref('read')
  const slots = reactive([])
  const activeSlot = shallowRef(null)
  const activeDoc = shallowRef(null)
  const recent = ref(loadRecent())
  const ready = ref(startReady)
  // Closed tabs whose documents the host has not yet let go of.
  const closing = ref(0)
  const reading = useReadingPosition({
    normalizePosition: viewer.normalizePosition,
    reader,
    activeSlot,
    activeDoc,
    mode,
    recent,
    save,
  })
  const { position, capture } = reading
  // Open documents whose file changed or went after they were opened.
  const changedFiles = new WeakSet()
  const queue = []
  // The conversion panel's choices follow activations and mode changes.
  const activateHooks = []
  const modeHooks = []
  let unmounted = false

  function save() {
    if (!ready.value) return
    try {
      saveHistory(recent.value, slots, activeSlot.value)
    } catch {
      toast.value = textPair('本地阅读记录保存失败，文档仍可正常阅读。', 'Unable to save recent files.')
    }
  }

  function activate(slot, nextMode = mode.value) {
    const doc = slot?.file ?? null
    if (slot === activeSlot.value && doc === activeDoc.value && nextMode === mode.value) return
    capture()
    activeSlot.value = slot
    activeDoc.value = doc
    mode.value = doc ? nextMode : 'read'
    notice.value = ''
    toast.value = ''
    for (const hook of activateHooks) hook()
    if (doc) {
      reading.startAt(slot)
      if (slot.path && slot.remember && historyEnabled.value) {
        recent.value = withRecentEntry(recent.value, {
          name: slot.name,
          path: slot.path,
          time: new Date().toISOString(),
          pages: slot.pages,
          fingerprint: slot.fingerprint,
          revision: slot.revision,
          position: position.value,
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
    toast.value = ''
  }

  function enqueue(requests) {
    for (const request of requests) queue.push({ ...request, mode: request.mode ?? mode.value })
  }

  // Resolves once the queue has been processed.
  function queueOpen(requests) {
    enqueue(requests)
    return drain()
  }

  async function drain() {
    const state = {
      ready: ready.value,
      pending: queue.length,
      busy: busy.value,
      settingsOpen: settingsOpen.value,
      unmounted,
    }
    if (!canDrain(state)) return
    opening.value = true
    toast.value = ''
    const failures = []
    while (queue.length > 0 && !unmounted) {
      const request = queue.shift()
      try {
        await openRequest(request)
      } catch (error) {
        if (unmounted) break
        const message = error === mismatch ? mismatch : viewer.describeOpenError(error)
        // A cancelled password prompt was the user's choice: a file being
        // opened is simply not opened; a restored tab keeps its card with
        // the way to open it again.
        if (message === PASSWORD_CANCELLED && !(request.slot && !request.relocate)) continue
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
      toast.value = textPair(failures.map(([line]) => line).join('\n'), failures.map(([, line]) => line).join('\n'))
    }
  }

  async function openRequest(request) {
    const { source, relocate } = request
    const isPath = typeof source === 'string'
    const slot =
      request.slot ?? (isPath && !relocate ? slots.find((other) => samePath(other.path, source)) : null) ?? null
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
    const target =
      (doc.path ? slots.find((other) => samePath(other.path, doc.path)) : null) ??
      slot ??
      reactive({ id: doc.id, name: doc.name, path: doc.path, remember: historyEnabled.value })
    if (relocate) recent.value = withoutPath(recent.value, relocate.path)
    const recentEntry = doc.path ? recent.value.find((entry) => samePath(entry.path, doc.path)) : undefined
    if (target.file) {
      await viewer.closePdfDocument(doc)
    } else {
      const record = relocate ?? slot ?? recentEntry
      Object.assign(target, {
        name: doc.name,
        path: doc.path,
        pages: doc.pdf.numPages,
        ...identity,
        file: markRaw(doc),
        problem: undefined,
        position: record && sameDocument(record, identity) ? record.position : undefined,
      })
    }
    if (slot && slot !== target) slots.splice(slots.indexOf(slot), 1)
    if (!slots.includes(target)) slots.push(target)
    activate(target, request.mode)
    save()
    // The file changed or went after it was opened: its pages can no longer
    // be read, and the toast says why.
    // The pages that then fail to draw report it too, before or after; the
    // cause is what the user is to read.
    doc.unreadable?.then((error) => {
      changedFiles.add(doc)
      if (!unmounted && target.file === doc) toast.value = errorText(error)
    })
  }

  function restoreSlots(files) {
    const restored = files.map((file) =>
      reactive({
        id: crypto.randomUUID(),
        name: file.name,
        path: file.path,
        remember: true,
        pages: file.pages,
        fingerprint: file.fingerprint,
        revision: file.revision,
        position: file.position,
      }),
    )
    slots.push(...restored)
    return restored
  }

  // Start-up's last step: the saved active tab loads when nothing else waits;
  // otherwise the waiting files open and restored tabs load when selected.
  // Resolves once that opening has ended.
  function begin(restored, activePath) {
    ready.value = true
    if (queue.length > 0 || restored.length === 0) return drain()
    const slot = restored.find((other) => samePath(other.path, activePath)) ?? restored[0]
    return queueOpen([{ source: slot.path, slot, mode: 'read' }])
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
      closing.value += 1
      try {
        await viewer.closePdfDocument(doc)
      } finally {
        closing.value -= 1
      }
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
    reading.flush()
  }

  // After the views are gone: every open document is ended.
  function closeAll() {
    for (const slot of slots) {
      if (!slot.file) continue
      viewer.closePdfDocument(slot.file)
      slot.file = undefined
    }
  }

  // A reader's failure, unless its file changed after it was opened.
  function readerError(message) {
    if (!changedFiles.has(activeDoc.value)) toast.value = message
  }

  return {
    readerError,
    closing,
    mode,
    slots,
    activeSlot,
    activeDoc,
    recent,
    position,
    initialPosition: reading.initialPosition,
    capture,
    flush: reading.flush,
    onPosition: reading.onPosition,
    activate,
    changeMode,
    enqueue,
    queueOpen,
    restoreSlots,
    begin,
    selectSlot,
    closeSlot,
    removeHistory,
    stop,
    closeAll,
    onActivate: (hook) => activateHooks.push(hook),
    onModeChange: (hook) => modeHooks.push(hook),
  }
}
