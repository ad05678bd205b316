// The print state of the shell: the page-choice dialog, the preparation with
// its progress and its cancel. `App` draws it; the work itself is
// printing.js's.
import { reactive, shallowRef } from 'vue'
import { failureText } from '../texts/failureText.js'
import { printPages } from './printing.js'

// `activeDoc`, `position`, `capture()`: the active document and its reading
// position, brought up to date by `capture`; `opening`, `work`: the busy
// state, whose print flags this raises; `toast`: the toast's message.
export function usePrinting({ activeDoc, position, capture, opening, work, toast }) {
  // What the open dialog shows: { current, total, filename }.
  const dialog = shallowRef(null)
  const progress = reactive({ count: 0, total: 0 })
  let controller = null

  // `page`: the page the dialog offers as the current one, the reading position's when not given.
  function openDialog(page = undefined) {
    const doc = activeDoc.value
    if (!doc || work.printPreparing || work.converting || opening.value || work.copying) return
    capture()
    dialog.value = { current: page ?? position.value.page, total: doc.pdf.numPages, filename: doc.name }
    work.printOpen = true
  }

  function closeDialog() {
    work.printOpen = false
    dialog.value = null
  }

  async function print(pages) {
    closeDialog()
    const doc = activeDoc.value
    if (!doc || pages.length === 0 || work.printPreparing) return
    const running = new AbortController()
    controller = running
    Object.assign(progress, { count: 0, total: pages.length })
    work.printPreparing = true
    try {
      await printPages(doc.pdf, pages, running.signal, (count) => {
        progress.count = count
      })
    } catch (error) {
      // Only the cancel itself is silent: a failure that comes after it is shown.
      if (error !== running.signal.reason) toast.value = failureText(error)
    } finally {
      work.printPreparing = false
      controller = null
    }
  }

  const cancel = () => controller?.abort()

  return { dialog, progress, openDialog, closeDialog, print, cancel }
}
