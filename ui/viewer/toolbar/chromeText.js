// The texts of the reader's toolbar and status bar that follow the view
// state: the zoom value, the tooltips that name a shortcut, the page line and
// the current page's text status.
import { localText } from '../../common/i18n.js'

export function zoomText(scale) {
  return `${Math.round(scale * 100)}%`
}

// The brackets stay when the shortcut is unassigned, so the tooltip tells the
// user that the action has no key rather than hiding the question.
function withShortcut(label, shortcut) {
  return `${label} (${shortcut})`
}

export function fitPageTooltip(shortcut) {
  return withShortcut(localText('适合页面', 'Fit page'), shortcut)
}

export function findTooltip(shortcut) {
  return withShortcut(localText('搜索', 'Find'), shortcut)
}

export function pageStatusText(current, pageCount) {
  return localText(`第 ${current} 页，共 ${pageCount} 页`, `Page ${current} of ${pageCount}`)
}

// `hasText`: true or false once the page's text layer is built or the search
// has read the page; anything else while that is unknown.
export function textStatusText(hasText) {
  if (hasText === true) return localText('支持文字选择与复制', 'Select text to copy')
  if (hasText === false)
    return localText('本页没有文字层，可导出图片', 'No text layer on this page. Export it as an image.')
  return ''
}
