import { describe, expect, it } from 'vitest'
import { canvasLayout } from './surfaceScale.js'

describe('canvas output scale', () => {
  it.each([
    ['612 x 792 at ratio 1.5', 612, 792, 1.5, 1.5, [918, 1188]],
    ['A4 at scale 3, ratio 2: the pixel budget wins', 595.28 * 3, 841.89 * 3, 2, 1.631, [2912, 4119]],
    ['ratio 3 is capped at 2', 100, 100, 3, 2, [200, 200]],
    ['unknown ratio counts as 1', 612, 792, undefined, 1, [612, 792]],
  ])('%s', (_, width, height, ratio, scale, pixels) => {
    const layout = canvasLayout(width, height, ratio)
    expect(layout.scale).toBeCloseTo(scale, 3)
    expect(layout.pixels).toEqual(pixels)
    expect(layout.transform).toEqual(layout.scale === 1 ? undefined : [layout.scale, 0, 0, layout.scale, 0, 0])
  })

  it('passes no transform at exactly 1', () => {
    expect(canvasLayout(612, 792, 1).transform).toBeUndefined()
  })
})
