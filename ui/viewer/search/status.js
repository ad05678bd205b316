// What the search bar says about the search, first case that applies.
import { language } from '../../common/i18n.js'

// `state`: { query, searching, pagesSearched, pageCount, hitCount, current,
// failedPages, searchablePages }.
export function searchStatus(state, lang = language.value) {
  const text = (chinese, english) => (lang === 'en' ? english : chinese)
  const { pageCount: total, searchablePages: searchable } = state
  if (state.searching)
    return text(`检索 ${state.pagesSearched}/${total} 页`, `Searching ${state.pagesSearched}/${total}`)
  if (state.query.trim() === '') return text('输入关键词开始查找', 'Type to search')
  // Pages without text cannot match; the count says how much of the
  // document the answer covers.
  const suffix =
    searchable < total ? text(` · 可检索 ${searchable}/${total} 页`, ` · Searchable pages: ${searchable}/${total}`) : ''
  if (state.hitCount > 0) {
    const shown = state.current + 1
    return text(`第 ${shown} / ${state.hitCount} 处`, `Match ${shown} of ${state.hitCount}`) + suffix
  }
  if (state.failedPages > 0)
    return text('未找到匹配，部分页面无法读取', 'No match; some pages could not be read') + suffix
  if (searchable > 0) return text('未找到匹配文字', 'No matches') + suffix
  return text('没有可检索文字，可能是扫描件', 'No searchable text. This may be a scan.')
}
