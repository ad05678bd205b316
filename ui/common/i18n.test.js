import { nextTick } from 'vue'
import { afterEach, describe, expect, it } from 'vitest'
import { decodeLanguage, language, localText } from './i18n.js'

afterEach(() => {
  language.value = 'zh'
})

describe('language', () => {
  it.each([
    [null, 'zh'],
    ['en', 'en'],
    ['zh', 'zh'],
    ['EN', 'zh'],
    ['"en"', 'zh'],
  ])('stored %j reads as %j', (text, lang) => {
    expect(decodeLanguage(text)).toBe(lang)
  })

  it('writes every change and marks the root element', async () => {
    expect(document.documentElement.lang).toBe('zh-CN')
    expect(localText('打开文件', 'Open file')).toBe('打开文件')
    language.value = 'en'
    await nextTick()
    expect(localStorage.getItem('vexa-language')).toBe('en')
    expect(document.documentElement.lang).toBe('en')
    expect(localText('打开文件', 'Open file')).toBe('Open file')
  })
})
