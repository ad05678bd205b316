import { describe, expect, it } from 'vitest'
import { pageListText, progressPercent, savingText } from '../texts/formatting.js'
import { conversionRequest, defaultOutputName, outputFilters } from './rules.js'

describe('the texts of the panel', () => {
  it.each([
    [[1, 2, 3, 5, 8, 9], '1–3, 5, 8–9'],
    [[9, 8, 1, 3, 2, 5], '1–3, 5, 8–9'],
    [[4], '4'],
    [[1, 3, 5], '1, 3, 5'],
    [[10, 11], '10–11'],
    [[], ''],
  ])('pages %j read %j', (pages, text) => {
    expect(pageListText(pages)).toBe(text)
  })

  it.each([
    [1000, 500, 'zh', '50%'],
    [1000, 999.5, 'en', '<0.1%'],
    [1000, 999, 'en', '0.1%'],
    [3, 2, 'en', '33.3%'],
    [100000, 12345, 'zh', '87.7%'],
    [1000, 1000, 'en', '0%'],
    [0, 0, 'en', ''],
    [null, 10, 'en', ''],
    [10, undefined, 'en', ''],
  ])('%s bytes before and %s after save %j in %s', (before, after, lang, text) => {
    expect(savingText(before, after, lang)).toBe(text)
  })

  it.each([
    [0, 0, 0],
    [3, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
    [1, 200, 1],
    [1, 201, 0],
    [12, 12, 100],
  ])('%i of %i is %i percent', (completed, total, percent) => {
    expect(progressPercent(completed, total)).toBe(percent)
  })
})

describe('output names', () => {
  it.each([
    ['报告.pdf', 'compress', 'zh', '报告_压缩.pdf'],
    ['Report.PDF', 'compress', 'en', 'Report_compressed.pdf'],
    ['a.pdf.pdf', 'compress', 'zh', 'a.pdf_压缩.pdf'],
    ['notes.txt', 'compress', 'en', 'notes.txt'],
    ['Report.Pdf', 'word', 'zh', 'Report.docx'],
    ['pdf', 'word', 'en', 'pdf'],
    ['', 'word', 'en', ''],
  ])('%j in %s (%s) proposes %j', (name, kind, lang, proposed) => {
    expect(defaultOutputName(name, kind, lang)).toBe(proposed)
  })

  it('offers one filter per kind in the interface language', () => {
    expect(outputFilters('word', 'zh')).toEqual([{ name: 'Word 文档', extensions: ['docx'] }])
    expect(outputFilters('compress', 'en')).toEqual([{ name: 'PDF document', extensions: ['pdf'] }])
  })
})

describe('the request', () => {
  const doc = { id: 'doc-1', password: 'secret' }
  const settings = {
    format: 'jpg',
    dpi: 300,
    scope: 'all',
    customPages: ' 1-3, 5 ',
    output: '/out',
    compression: 'balanced',
  }

  it.each([
    ['all', ''],
    ['current', '7'],
    ['custom', ' 1-3, 5 '],
  ])('of an image export with the scope %s names the pages %j', (scope, pages) => {
    expect(conversionRequest('images', doc, { ...settings, scope }, 7)).toEqual({
      id: 'doc-1',
      kind: 'images',
      output: '/out',
      format: 'jpg',
      dpi: 300,
      password: 'secret',
      pages,
    })
  })

  it('of Word carries the image settings and no pages', () => {
    expect(conversionRequest('word', { id: 'd' }, { ...settings, scope: 'current' }, 4)).toEqual({
      id: 'd',
      kind: 'word',
      output: '/out',
      format: 'jpg',
      dpi: 300,
      password: '',
      pages: '',
    })
  })

  it('of a compression carries only the method', () => {
    expect(conversionRequest('compress', doc, settings, 1)).toEqual({
      id: 'doc-1',
      kind: 'compress',
      output: '/out',
      compression: 'balanced',
    })
  })
})
