// The options of the layout and theme lists, in the order they are offered.
// The values are those a reading position keeps.

export const pageLayouts = Object.freeze([
  { value: 'continuous', chinese: '连续滚动', english: 'Continuous' },
  { value: 'single', chinese: '单页模式', english: 'Single page' },
  { value: 'double', chinese: '双页模式', english: 'Two pages' },
])

export const readingThemes = Object.freeze([
  { value: 'white', chinese: '默认', english: 'Light' },
  { value: 'warm', chinese: '护眼', english: 'Warm' },
  { value: 'dark', chinese: '深色', english: 'Dark' },
])
