import { describe, expect, it } from 'vitest'
import { hostMessage, messageTable } from './hostMessage.js'

describe('hostMessage', () => {
  it("holds the 48 known messages, the three of the host's printing, the one of its link launch and the two of its opening", () => {
    expect(messageTable.size).toBe(54)
  })

  it.each([
    ['打印页面的图像无法读取。', 'The image of a printed page could not be read.'],
    ['打印失败。', 'Printing failed.'],
    ['打印请求无效。', 'Invalid print request.'],
    [
      '无法打开此链接，请检查系统的默认浏览器或邮件程序。',
      "Could not open the link. Check the system's default browser or mail program.",
    ],
    [
      '系统中没有可以打开它的程序，请设置默认应用后重试。',
      'No program on this system opens it. Set a default app and try again.',
    ],
    ['无法启动打开它的程序。', 'The program that opens it could not be started.'],
  ])("translates the host's own text %j", (text, english) => {
    expect(hostMessage(text, 'en')).toBe(english)
    expect(hostMessage(text, 'zh')).toBe(text)
  })

  it.each([
    ['更新服务器返回 HTTP 503', 'The update server returned HTTP 503.'],
    ['更新服务器返回 HTTP 503 稍后', '更新服务器返回 HTTP 503 稍后'],
    ['更新服务器返回 HTTP ', '更新服务器返回 HTTP '],
    ['已完成 5/12 页', 'Exported 5/12 pages'],
    ['已完成  页', '已完成  页'],
    ['第一步：正在检查文字层 3/9', '第一步：Checking text layers 3/9'],
    ['正在重建段落与表格…', 'Rebuilding paragraphs and tables…'],
    ['正在写入 Word 页面 2/4', 'Writing Word pages 2/4'],
    [
      'Word 转换完成，原版式页的可编辑文字在文末。',
      'Word exported. Editable text for illustrated pages is at the end.',
    ],
    ['Word 转换完成，原版式页的可编辑文字在文末', 'Word exported. Editable text for illustrated pages is at the end.'],
    ['Word 转换完成；其中 3 页没有文字层，无法变为可编辑文字。', 'Word exported. 3 pages had no text layer.'],
    [
      'Word 转换完成，原版式页的可编辑文字在文末；其中 12 页没有文字层，无法变为可编辑文字。',
      'Word exported. Editable text for illustrated pages is at the end. 12 pages had no text layer.',
    ],
    ['页码必须在 1–40 之间，起始页不能大于结束页。', 'Enter an ascending range between 1 and 40.'],
    ['页码必须在 1-40 之间，起始页不能大于结束页。', '页码必须在 1-40 之间，起始页不能大于结束页。'],
    ['正在检查文字层，正在检查文字层', 'Checking text layers，正在检查文字层'],
    ['未知的错误', '未知的错误'],
    ['Price $1 正在写入 Word 页面', 'Price $1 Writing Word pages'],
  ])('in English rewrites %j', (text, english) => {
    expect(hostMessage(text, 'en')).toBe(english)
  })

  it('looks whole texts up before any rewrite', () => {
    // "Word 转换完成" is both a key and the subject of a rewrite.
    expect(hostMessage('Word 转换完成', 'en')).toBe('Word document exported')
    for (const [chinese, english] of messageTable) expect(hostMessage(chinese, 'en')).toBe(english)
  })

  it('returns every text unchanged in Chinese, table keys included', () => {
    for (const chinese of [...messageTable.keys(), '更新服务器返回 HTTP 503', '已完成 5/12 页']) {
      expect(hostMessage(chinese, 'zh')).toBe(chinese)
    }
  })
})
