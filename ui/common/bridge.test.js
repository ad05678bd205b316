import { describe, expect, it } from 'vitest'
import { errorText, inHost, invoke } from './bridge.js'

describe('bridge outside the desktop host', () => {
  it('reports the preview and refuses host commands', async () => {
    expect(inHost).toBe(false)
    await expect(invoke('take_open_files')).rejects.toThrow('desktop host is not available')
  })

  it.each([
    ['文档已关闭。', '文档已关闭。'],
    [new Error('文件无法读取。'), '文件无法读取。'],
    [42, '42'],
  ])('errorText(%s)', (error, text) => {
    expect(errorText(error)).toBe(text)
  })
})
