// "Copy page image" in the shell: the copy flag, the messages of a refused
// or failed copy, and the notice of a success, which stands for 3.5 s.
import { failureText } from '../texts/failureText.js'
import { textPair } from '../../common/i18n.js'
import { copyPageImage } from './pageCopy.js'

const NOTICE_MS = 3500
const writeDenied = textPair(
  '系统未允许写入剪贴板，请使用“导出当前页”。',
  'Clipboard write was denied. Use Export current page.',
)
const copiedNotice = (name, page) =>
  textPair(`${name} · 第 ${page} 页已复制，可直接粘贴。`, `${name} · Page ${page} copied. Ready to paste.`)

// `activeDoc`, `position`, `capture()`: the active document and its reading
// position, brought up to date by `capture`; `opening`, `work`: the busy
// state, whose copy flag this raises; `toast`, `notice`: the shell's messages.
export function usePageCopy({ activeDoc, position, capture, opening, work, toast, notice }) {
  let noticeTimer = null

  function showNotice(text) {
    clearTimeout(noticeTimer)
    notice.value = text
    noticeTimer = setTimeout(() => {
      noticeTimer = null
      notice.value = ''
    }, NOTICE_MS)
  }

  // `page`: the page to copy, the current one when not given.
  async function copy(page = undefined) {
    const doc = activeDoc.value
    if (!doc || work.copying || opening.value || work.converting || work.printPreparing) return
    capture()
    page ??= position.value.page
    work.copying = true
    toast.value = ''
    notice.value = ''
    try {
      await copyPageImage(doc.pdf, page)
      showNotice(copiedNotice(doc.name, page))
    } catch (error) {
      toast.value = error?.name === 'NotAllowedError' ? writeDenied : failureText(error)
    } finally {
      work.copying = false
    }
  }

  const stop = () => clearTimeout(noticeTimer)

  return { copy, stop }
}
