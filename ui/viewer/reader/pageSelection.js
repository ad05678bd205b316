// The text the user selects on the pages: the page box under a point, the
// whole text of one page, and the selection when it lies on a page.

export const pageBoxOf = (node) => {
  const element = node?.nodeType === Node.ELEMENT_NODE ? node : node?.parentElement
  return element?.closest?.('.pages-viewport .pdf-page[data-page]') ?? null
}

export const pageNumberOf = (box) => Number(box.dataset.page)

// Selects the text layer of `box` (a page box); false when it has no text
// (not drawn yet, or a scanned page), and then nothing else is selected.
export function selectPageText(box) {
  const selection = document.getSelection()
  selection.removeAllRanges()
  const layer = box?.querySelector('.textLayer')
  if (!layer || layer.textContent.trim() === '') return false
  const range = document.createRange()
  range.selectNodeContents(layer)
  selection.addRange(range)
  return true
}

// The selected text when the selection starts on a page, else ''.
export function pageSelectionText() {
  const selection = document.getSelection()
  if (!selection || selection.isCollapsed || !pageBoxOf(selection.anchorNode)) return ''
  return selection.toString()
}
