// Messages from the host, the converter and a few of the page's loading
// failures exist only in Chinese. In English the known ones are replaced by
// their twins at display time; unknown parts stay Chinese rather than vanish.
import { language } from '../../common/i18n.js'

export const messageTable = new Map([
  ['请在 Windows 桌面版使用此功能。', 'Open the Windows desktop app to use this feature.'],
  ['无法连接更新服务器，请检查网络后重试。', 'Could not reach the update server. Check your connection and try again.'],
  ['正式发布渠道暂未提供所需的更新文件。', 'The public release channel does not yet provide the required update file.'],
  ['正式更新包的版本或文件名不匹配。', 'The release version and package name do not match.'],
  ['更新安装包过大。', 'The update package exceeds the download size limit.'],
  ['下载或读取安装包中断，请重试。', 'The package transfer was interrupted. Please try again.'],
  ['已有更新任务正在运行。', 'An update is already running.'],
  ['请在文件转换完成后更新。', 'Wait for the conversion to finish before updating.'],
  ['更新任务未完成。', 'The update could not finish.'],
  ['无法创建更新缓存', 'Could not create the update cache.'],
  ['无法写入安装包', 'Could not save the update package.'],
  ['写入安装包失败', 'Could not write the update package.'],
  ['无法读取安装包', 'Could not open the update package.'],
  ['读取安装包失败', 'Could not read the update package.'],
  ['无法启动安装程序', 'Could not start the installer.'],
  ['安装包名称无效', 'Invalid package filename.'],
  ['更新公钥无效', 'Invalid update verification key.'],
  ['版本号无效', 'Invalid version number.'],
  ['图片转换完成', 'Images exported'],
  ['正在渲染页面', 'Rendering pages'],
  ['Word 转换完成', 'Word document exported'],
  ['正在检查文档', 'Checking document'],
  ['正在压缩文档中的图片', 'Compressing images'],
  ['正在优化并保存 PDF', 'Optimizing and saving the PDF'],
  ['请选择有效的压缩模式。', 'Choose a compression method.'],
  ['此 PDF 已加密，暂不支持压缩加密文件。', 'Compression is unavailable for encrypted PDFs.'],
  [
    '此 PDF 包含数字签名或签名字段，压缩可能使签名失效。',
    'This PDF contains a signature or signature field. Compression could invalidate the signature.',
  ],
  ['请选择压缩后 PDF 的文件名。', 'Choose a filename for the compressed PDF.'],
  ['请选择与原文件不同的文件名，压缩副本不能覆盖原文件。', 'Choose a different filename for the compressed copy.'],
  ['压缩后的 PDF 校验失败，请尝试其他文件。', 'The compressed PDF failed validation. Try another file.'],
  ['PDF 压缩意外中断，请重试。', 'Compression was interrupted. Try again.'],
  [
    '无法写入输出位置，文件可能被占用或没有权限。请选择其他路径。',
    'Cannot write to this location. Choose another path.',
  ],
  ['文件或输出目录不存在，请重新选择。', 'The file or output folder could not be found. Choose another path.'],
  ['正在分析文档布局…', 'Analyzing document layout…'],
  ['更新清单过大', 'Update manifest is too large.'],
  ['无法读取更新清单', 'Unable to read update manifest.'],
  ['更新清单格式不正确', 'Invalid update manifest.'],
  ['更新签名无效', 'Invalid update signature.'],
  ['更新签名验证失败', 'Update signature verification failed.'],
  ['安装包校验失败', 'Installer integrity check failed.'],
  ['请将安装程序与更新清单放在同一目录', 'Place the installer beside the update manifest.'],
  ['无法打开 Windows 默认应用设置', 'Unable to open Windows Default Apps.'],
  ['请选择 PDF 文件。', 'Choose a PDF file.'],
  ['文件不存在或无法访问，请重新选择文件。', 'File missing or inaccessible. Choose it again.'],
  ['文件不是有效的 PDF，可能已损坏或无法读取。', 'This PDF is invalid or damaged.'],
  ['已取消打开加密文档。', 'Opening the protected PDF was canceled.'],
  [
    '此 PDF 没有可提取的文字层，可能是扫描件。当前版本暂不支持 OCR 转 Word；可使用 PDF 转图片。',
    'This PDF has no text layer. OCR is unavailable. You can export the pages as images.',
  ],
  ['页码格式不正确，请使用 1-3,5,8。', 'Invalid page range. Use a range such as 1-3,5,8.'],
  // The host's printing of the sheets.
  ['打印页面的图像无法读取。', 'The image of a printed page could not be read.'],
  ['打印失败。', 'Printing failed.'],
  ['打印请求无效。', 'Invalid print request.'],
  // The host's launch of a document's web or mail link.
  [
    '无法打开此链接，请检查系统的默认浏览器或邮件程序。',
    "Could not open the link. Check the system's default browser or mail program.",
  ],
  // The host's own words where the desktop's would be English.
  [
    '系统中没有可以打开它的程序，请设置默认应用后重试。',
    'No program on this system opens it. Set a default app and try again.',
  ],
  ['无法启动打开它的程序。', 'The program that opens it could not be started.'],
])

// Applied in this order, each at most once, to texts that are no table key.
// Replacements are functions so that "$" in a message is never special.
const rewrites = [
  [/^更新服务器返回 HTTP ([0-9]+)$/, (_, n) => `The update server returned HTTP ${n}.`],
  [/^已完成 (.+) 页$/s, (_, x) => `Exported ${x} pages`],
  [/正在检查文字层/, () => 'Checking text layers'],
  [/正在重建段落与表格/, () => 'Rebuilding paragraphs and tables'],
  [/正在写入 Word 页面/, () => 'Writing Word pages'],
  [
    /Word 转换完成，原版式页的可编辑文字在文末。?/,
    () => 'Word exported. Editable text for illustrated pages is at the end.',
  ],
  [/Word 转换完成/, () => 'Word exported.'],
  [/；其中 ([0-9]+) 页没有文字层，无法变为可编辑文字。/, (_, n) => ` ${n} pages had no text layer.`],
  [/页码必须在 1–([0-9]+) 之间，起始页不能大于结束页。/, (_, n) => `Enter an ascending range between 1 and ${n}.`],
]

export function hostMessage(text, lang = language.value) {
  if (lang !== 'en' || typeof text !== 'string') return text
  const known = messageTable.get(text)
  if (known !== undefined) return known
  return rewrites.reduce((result, [pattern, replace]) => result.replace(pattern, replace), text)
}

// The shown form of a message held as state: a text pair in the current
// language, or a foreign text through the translation.
export function shownMessage(message, lang = language.value) {
  if (typeof message === 'string') return hostMessage(message, lang)
  return lang === 'en' ? message.english : message.chinese
}
