// The conversion panel's state and operations: options, the output choice,
// starting and cancelling a job, the host's "conversion" records, and opening
// the result. One instance lives in the shell; the panel only draws it.
import { reactive, ref } from 'vue'
import { errorText, inHost, invoke, openDialog, saveDialog } from '../../common/bridge.js'
import { samePath } from '../documents/documentRules.js'
import { language, textPair } from '../../common/i18n.js'
import { conversionRequest, defaultOutputName, outputFilters } from './rules.js'
import { useWordPrecheck } from './useWordPrecheck.js'

const texts = {
  previewOutput: textPair(
    '请选择桌面应用中的输出位置；浏览器预览仅支持阅读。',
    'Choose the output location in the Windows desktop app.',
  ),
  previewCompress: textPair(
    'PDF 压缩需要在 Windows 桌面应用内运行。',
    'PDF compression requires the Windows desktop app.',
  ),
  previewConvert: textPair('格式转换需要在 Windows 桌面应用内运行。', 'Conversion requires the Windows desktop app.'),
  sameFile: textPair(
    '请选择与原文件不同的保存位置或文件名。',
    'Choose a different location or filename for the compressed copy.',
  ),
  noPages: textPair('请输入要转换的页码。', 'Enter the pages to convert.'),
  compressing: textPair('正在压缩 PDF…', 'Compressing PDF…'),
  starting: textPair('正在启动本地转换组件…', 'Starting converter…'),
  saved: textPair('已保存压缩副本', 'Compressed copy saved'),
  notSmaller: textPair(
    '此设置未能进一步缩小文件，未生成副本。',
    'This setting could not reduce the file size. No copy was saved.',
  ),
  compressCancelled: textPair('已取消压缩。', 'Compression canceled.'),
  convertCancelled: textPair('已取消转换。', 'Conversion canceled.'),
  compressFailed: textPair('压缩失败。', 'Compression failed.'),
  convertFailed: textPair('转换失败。', 'Conversion failed.'),
}

const imagesCancelled = (n) => textPair(`已取消转换 · 已导出 ${n} 张图片。`, `Export canceled · ${n} images saved.`)
const text = (value) => (typeof value === 'string' ? value : '')
const count = (value) => (typeof value === 'number' && Number.isFinite(value) ? value : 0)

// `mode`, `activeDoc`, `position`: the shell's work mode, active document
// and reading position; `busy`, `work`: the busy flag and the flags this
// raises; `toast`: the toast's message; `onActivate`, `onModeChange`: hooks
// run on every activation and mode change; `queueOpen`: opens a result.
export function useConversion({ mode, activeDoc, position, busy, work, toast, onActivate, onModeChange, queueOpen }) {
  const settings = reactive({
    format: 'png',
    dpi: 200,
    scope: 'all',
    customPages: '',
    output: '',
    compression: 'lossless',
  })
  const cancelling = ref(false)
  // `message` holds a converter's text or a text pair of the page's own.
  const result = reactive({ done: false, path: '', message: '', completed: 0, total: 0, sizes: null })
  const precheck = useWordPrecheck({ activeDoc, mode })

  const fail = (message) => {
    toast.value = message
  }

  function resetResult() {
    Object.assign(result, { done: false, path: '', message: '', completed: 0, total: 0, sizes: null })
  }

  onActivate(() => {
    settings.scope = 'all'
    settings.customPages = ''
    settings.output = ''
    settings.compression = 'lossless'
    resetResult()
  })

  onModeChange((previous, next, hadDocument) => {
    if (next === 'images') settings.scope = previous === 'read' && hadDocument ? 'current' : 'all'
    settings.output = ''
    resetResult()
  })

  function setCompression(method) {
    if (busy.value || method === settings.compression) return
    settings.compression = method
    resetResult()
  }

  async function chooseOutput() {
    if (busy.value) return
    if (!inHost) return fail(texts.previewOutput)
    const kind = mode.value
    const doc = activeDoc.value
    work.choosingOutput = true
    try {
      const chosen =
        kind === 'images'
          ? await openDialog({ multiple: false, directory: true })
          : await saveDialog({
              defaultPath: defaultOutputName(doc?.name ?? '', kind, language.value),
              filters: outputFilters(kind, language.value),
            })
      if (typeof chosen !== 'string' || chosen === '') return
      if (kind === 'compress' && doc && samePath(doc.path, chosen)) {
        settings.output = ''
        fail(texts.sameFile)
        return
      }
      settings.output = chosen
      resetResult()
      fail('')
    } catch (error) {
      fail(errorText(error))
    } finally {
      work.choosingOutput = false
    }
  }

  const startable = () => {
    if (!activeDoc.value || busy.value) return false
    return mode.value !== 'word' || (precheck.ready.value && !precheck.imageOnly.value)
  }

  async function start() {
    if (!startable()) return
    const kind = mode.value
    if (!inHost) return fail(kind === 'compress' ? texts.previewCompress : texts.previewConvert)
    const doc = activeDoc.value
    if (!settings.output) {
      await chooseOutput()
      if (!settings.output || busy.value || activeDoc.value !== doc || mode.value !== kind) return
    }
    if (kind === 'images' && settings.scope === 'custom' && settings.customPages.trim() === '') {
      return fail(texts.noPages)
    }
    resetResult()
    fail('')
    work.converting = true
    cancelling.value = false
    result.message = kind === 'compress' ? texts.compressing : texts.starting
    try {
      await invoke('start_conversion', { request: conversionRequest(kind, doc, settings, position.value.page) })
    } catch (error) {
      work.converting = false
      result.message = ''
      fail(errorText(error))
    }
  }

  async function cancel() {
    if (!work.converting || cancelling.value) return
    cancelling.value = true
    try {
      await invoke('cancel_conversion')
    } catch (error) {
      fail(errorText(error))
      cancelling.value = false
    }
  }

  // Every record is applied, whatever the mode on screen: while a job runs
  // the mode cannot change, so the mode shown is the job's.
  function onConversion(payload) {
    const record = payload && typeof payload === 'object' ? payload : {}
    const compress = mode.value === 'compress'
    result.message = text(record.message)
    result.completed = count(record.completed)
    result.total = count(record.total)
    if (record.type === 'done') {
      result.done = true
      result.path = text(record.output)
      if (compress) {
        result.message = result.path ? texts.saved : texts.notSmaller
        if (typeof record.originalBytes === 'number' && typeof record.outputBytes === 'number') {
          result.sizes = { before: record.originalBytes, after: record.outputBytes }
        }
      }
    } else if (record.type === 'error' && record.cancelled === true) {
      result.path = text(record.output)
      if (compress) result.message = texts.compressCancelled
      else if (mode.value === 'images') result.message = imagesCancelled(result.completed)
      else result.message = texts.convertCancelled
    } else if (record.type === 'error') {
      fail(text(record.message) || (compress ? texts.compressFailed : texts.convertFailed))
      result.message = ''
    }
  }

  function onIdle() {
    work.converting = false
    cancelling.value = false
  }

  async function openOutput(folder) {
    if (busy.value || !result.path) return
    try {
      await invoke('open_output', { path: result.path, folder })
    } catch (error) {
      fail(errorText(error))
    }
  }

  function openCompressedCopy() {
    if (busy.value || !result.path) return
    queueOpen([{ source: result.path, mode: 'read' }])
  }

  return {
    settings,
    cancelling,
    result,
    precheck,
    setCompression,
    chooseOutput,
    start,
    cancel,
    onConversion,
    onIdle,
    openOutput,
    openCompressedCopy,
  }
}
