// Where open requests come from: the open dialog (or, in the preview, the
// hidden file input), a recent row, a relocation, dropped items and the files
// that the host holds for the page. Each becomes a request in the open queue.
import { errorText, inHost, invoke, openDialog } from '../../common/bridge.js'
import { localText, textPair } from '../../common/i18n.js'
import { pdfItems } from './documentRules.js'

const pdfFilters = () => [{ name: localText('PDF 文档', 'PDF document'), extensions: ['pdf'] }]
const asList = (chosen) => (chosen == null ? [] : [].concat(chosen))

// `queueOpen(requests)` queues and drains, `enqueue(requests)` only queues;
// `busy`: the shell's busy flag; `toast`: the toast's message; `fileInput`:
// the preview's hidden file input.
export function useOpenSources({ queueOpen, enqueue, busy, toast, fileInput }) {
  async function openFiles() {
    if (busy.value) return
    if (!inHost) {
      fileInput.value.click()
      return
    }
    try {
      const paths = asList(await openDialog({ multiple: true, filters: pdfFilters() }))
      if (paths.length > 0) queueOpen(paths.map((source) => ({ source })))
    } catch (error) {
      toast.value = errorText(error)
    }
  }

  function onFileInput(event) {
    const files = [...event.target.files]
    if (files.length > 0) queueOpen(files.map((source) => ({ source })))
    event.target.value = ''
  }

  const openPath = (path) => queueOpen([{ source: path }])

  async function relocate(record, problemSlot = null) {
    if (busy.value || !inHost) return
    try {
      const [path] = asList(await openDialog({ multiple: false, filters: pdfFilters() }))
      if (path) queueOpen([{ source: path, slot: problemSlot, relocate: record, mode: 'read' }])
    } catch (error) {
      toast.value = errorText(error)
    }
  }

  function openDropped(items) {
    const pdfs = pdfItems(items)
    if (pdfs.length > 0) queueOpen(pdfs.map((source) => ({ source })))
    else toast.value = textPair('请拖入 PDF 文件。', 'Drop a PDF file.')
  }

  // The files the host holds for the page, each handed over once. At start-up
  // they only join the queue (`enqueue`), which runs once the saved tabs are
  // back; later they open at once (`queueOpen`).
  async function takeOpenFiles(add) {
    try {
      const paths = await invoke('take_open_files')
      add(paths.map((source) => ({ source, mode: 'read' })))
    } catch (error) {
      toast.value = errorText(error)
    }
  }

  return {
    openFiles,
    onFileInput,
    openPath,
    relocate,
    openDropped,
    takeStartFiles: () => takeOpenFiles(enqueue),
    onOpenFilesReady: () => takeOpenFiles(queueOpen),
  }
}
