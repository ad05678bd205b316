import { afterEach, describe, expect, it, vi } from 'vitest'
import { closePdfDocument, openPdfDocument } from '../loading/documents.js'
import { RenderingCancelledException } from '../pdfjs.js'
import { recordDraws } from '../test-support/drawRecorder.js'
import { makePdf } from '../test-support/makePdf.js'
import { createAheadDrawing } from './aheadDrawing.js'
import { createTurns } from './renderTurns.js'

const opened = []
const cleanups = []
afterEach(async () => {
  for (const cleanup of cleanups.splice(0)) cleanup()
  await Promise.all(opened.splice(0).map(closePdfDocument))
})

async function setUp({ quiet, turns = createTurns(2), onStart } = {}) {
  const doc = await openPdfDocument(new File([makePdf({ pages: 4 })], 'test.pdf'), () =>
    Promise.reject(new Error('none')),
  )
  opened.push(doc)
  const recorder = await recordDraws(doc.pdf, { onStart })
  const ahead = createAheadDrawing({ quiet, turns })
  cleanups.push(recorder.stop, ahead.end)
  return { look: { pdf: doc.pdf, scale: 1, rotation: 0 }, recorder, ahead, turns }
}

describe('pages drawn ahead', () => {
  it('draws nothing while the view is not still, and the page once it is', async () => {
    let still = false
    let asked = 0
    const { look, recorder, ahead } = await setUp({ quiet: () => ((asked += 1), still) })
    ahead.want([2], look)
    await vi.waitFor(() => expect(asked).toBeGreaterThanOrEqual(2))
    expect(recorder.draws).toEqual([])
    still = true
    await vi.waitFor(() => expect(ahead.drawnPages()).toEqual([2]))
    expect(recorder.of(2).map((draw) => draw.end)).toEqual(['done'])
  })

  it('gives way to a draw someone waits for, and draws the page again once the turns are idle', async () => {
    const turns = createTurns(1)
    // The draw someone waits for is asked for as the drawing ahead starts.
    let wanted = null
    const onStart = () => (wanted ??= turns.take(() => false))
    const { look, recorder, ahead } = await setUp({ turns, onStart })
    ahead.want([2], look)
    await vi.waitFor(() => expect(wanted).not.toBeNull())
    const release = await wanted
    await vi.waitFor(() => expect(recorder.of(2)[0].end).toBeInstanceOf(RenderingCancelledException))
    expect(recorder.of(2)[0].canvas.width).toBe(0)
    expect(ahead.drawnPages()).toEqual([])
    release()
    await vi.waitFor(() => expect(ahead.drawnPages()).toEqual([2]))
    expect(
      recorder
        .of(2)
        .map((draw) => draw.end)
        .at(-1),
    ).toBe('done')
  })

  it('hands a drawing over once, only at the look it was made at', async () => {
    const { look, ahead } = await setUp()
    ahead.want([2, 3], look)
    await vi.waitFor(() => expect(ahead.drawnPages()).toEqual([2, 3]))
    const canvas = await ahead.claim(2, look)
    expect(canvas.width).toBeGreaterThan(0)
    expect(await ahead.claim(2, look)).toBeNull()
    // Another zoom: the drawing of page 3 is of no use, and is given back.
    const kept = ahead.drawnPages()
    expect(await ahead.claim(3, { ...look, scale: 2 })).toBeNull()
    expect([kept, ahead.drawnPages()]).toEqual([[3], []])
  })

  it('keeps a drawing for a page that has just got its surface, and drops those of pages gone from next to the view', async () => {
    const { look, recorder, ahead } = await setUp()
    ahead.want([2, 3], look)
    await vi.waitFor(() => expect(ahead.drawnPages()).toEqual([2, 3]))
    const [two, three] = [recorder.of(2)[0].canvas, recorder.of(3)[0].canvas]
    ahead.want([4], look, [2])
    expect([two.width > 0, three.width]).toEqual([true, 0])
    await vi.waitFor(() => expect(ahead.drawnPages()).toEqual([2, 4]))
    expect(await ahead.claim(2, look)).toBe(two)
    ahead.end()
    expect(recorder.of(4)[0].canvas.width).toBe(0)
  })
})
