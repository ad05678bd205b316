// Texts of the marks that are composed in code rather than in a template.
import { localText } from '../../common/i18n.js'

export const marksFailureText = () =>
  localText('无法读取或保存本机标记，请检查存储空间。', 'Could not read or save local marks. Check available storage.')

// A page as the marks name it: a new bookmark's name and an entry's page line.
export const pageText = (page) => localText(`第 ${page} 页`, `Page ${page}`)
