import { afterEach, describe, expect, it } from 'vitest'
import { language } from '../../common/i18n.js'
import { normalizePosition } from '../position.js'
import { pageLayouts, readingThemes } from './choices.js'
import { findTooltip, fitPageTooltip, pageStatusText, textStatusText, zoomText } from './chromeText.js'

afterEach(() => {
  language.value = 'zh'
})

function inBoth(make) {
  language.value = 'zh'
  const chinese = make()
  language.value = 'en'
  const english = make()
  return [chinese, english]
}

describe('zoom value', () => {
  it.each([
    [0.7743, '77%'],
    [0.7749, '77%'],
    [0.775, '78%'],
    [0.7751, '78%'],
    [1.2345, '123%'],
    [0.995, '100%'],
    [0.25, '25%'],
    [1, '100%'],
    [3, '300%'],
  ])('%s shows %s', (scale, text) => {
    expect(zoomText(scale)).toBe(text)
  })
})

describe('tooltips that name a shortcut', () => {
  it.each([
    ['fit page, default key', () => fitPageTooltip('Ctrl+0'), ['适合页面 (Ctrl+0)', 'Fit page (Ctrl+0)']],
    ['fit page, another key', () => fitPageTooltip('Alt+P'), ['适合页面 (Alt+P)', 'Fit page (Alt+P)']],
    ['fit page, unassigned', () => fitPageTooltip(''), ['适合页面 ()', 'Fit page ()']],
    ['find, default key', () => findTooltip('Ctrl+F'), ['搜索 (Ctrl+F)', 'Find (Ctrl+F)']],
    ['find, unassigned', () => findTooltip(''), ['搜索 ()', 'Find ()']],
  ])('%s', (_, make, expected) => {
    expect(inBoth(make)).toEqual(expected)
  })
})

describe('status bar texts', () => {
  it.each([
    [1, 1, ['第 1 页，共 1 页', 'Page 1 of 1']],
    [3, 10, ['第 3 页，共 10 页', 'Page 3 of 10']],
  ])('page %s of %s', (current, count, expected) => {
    expect(inBoth(() => pageStatusText(current, count))).toEqual(expected)
  })

  it.each([
    [true, ['支持文字选择与复制', 'Select text to copy']],
    [false, ['本页没有文字层，可导出图片', 'No text layer on this page. Export it as an image.']],
    [undefined, ['', '']],
    [null, ['', '']],
  ])('text status for %s', (hasText, expected) => {
    expect(inBoth(() => textStatusText(hasText))).toEqual(expected)
  })
})

describe('option lists', () => {
  it.each([
    [
      'themes',
      readingThemes,
      [
        ['white', '默认', 'Light'],
        ['warm', '护眼', 'Warm'],
        ['dark', '深色', 'Dark'],
      ],
    ],
    [
      'layouts',
      pageLayouts,
      [
        ['continuous', '连续滚动', 'Continuous'],
        ['single', '单页模式', 'Single page'],
        ['double', '双页模式', 'Two pages'],
      ],
    ],
  ])('%s in order', (_, options, expected) => {
    expect(options.map(({ value, chinese, english }) => [value, chinese, english])).toEqual(expected)
  })

  // A choice the reading position would throw away would be lost on the next start.
  it('offers only values that a reading position keeps', () => {
    for (const { value } of readingThemes) expect(normalizePosition({ theme: value }, 1).theme).toBe(value)
    for (const { value } of pageLayouts) expect(normalizePosition({ mode: value }, 1).mode).toBe(value)
  })
})
