// Right-click on a page of the reader opens the program's own menu for that
// page; anywhere else a right-click opens nothing (the engine's menu, with
// its Reload that would end every tab, is the host's to refuse, and the page
// asks for none). Text fields keep their keys (Ctrl+X, C, V, A) and get no
// menu either.
import { shallowRef } from 'vue'
import { localText, textPair } from '../../common/i18n.js'
import { pageBoxOf, pageNumberOf, pageSelectionText } from '../../viewer/reader/pageSelection.js'

const copyDenied = textPair('系统未允许写入剪贴板。', 'Clipboard write was denied.')

// `reader()`: the mounted Reader, if any; `busy`: the shell's busy flag;
// `copyPage(page)`, `printPage(page)`: the shell's page copy and print;
// `toast`: the toast's message.
export function usePageMenu({ reader, busy, copyPage, printPage, toast }) {
  // { x, y, page, selection } while the menu stands.
  const menu = shallowRef(null)

  function onContextMenu(event) {
    event.preventDefault()
    const box = pageBoxOf(event.target)
    menu.value =
      box && reader()
        ? { x: event.clientX, y: event.clientY, page: pageNumberOf(box), selection: pageSelectionText() }
        : null
  }

  function items() {
    const open = menu.value
    if (!open) return []
    return [
      { id: 'copy', label: localText('复制', 'Copy'), disabled: open.selection === '' },
      { id: 'select', label: localText('选择本页文字', 'Select page text'), disabled: false },
      { id: 'image', label: localText('复制本页为图片', 'Copy page as image'), disabled: busy.value },
      { id: 'print', label: localText('打印…', 'Print…'), disabled: busy.value },
    ]
  }

  const actions = {
    async copy({ selection }) {
      try {
        await navigator.clipboard.writeText(selection)
      } catch {
        toast.value = copyDenied
      }
    },
    select: ({ page }) => reader()?.selectPageText(page),
    image: ({ page }) => copyPage(page),
    print: ({ page }) => printPage(page),
  }

  function choose(id) {
    const open = menu.value
    menu.value = null
    if (open) actions[id](open)
  }

  const close = () => (menu.value = null)

  return {
    menu,
    items,
    choose,
    close,
    listen: () => document.addEventListener('contextmenu', onContextMenu),
    stop: () => document.removeEventListener('contextmenu', onContextMenu),
  }
}
