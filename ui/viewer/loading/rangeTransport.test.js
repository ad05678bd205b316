import { describe, expect, it, vi } from 'vitest'
import { FILE_CHANGED, HostRangeTransport, MAX_READ_BYTES } from './rangeTransport.js'

const MiB = 1024 * 1024

function source(length) {
  const bytes = new Uint8Array(length)
  for (let index = 0; index < length; index += 1) bytes[index] = (index * 31 + (index >> 12)) & 255
  return bytes
}

// Element-wise comparison of large buffers is too slow for the matcher.
function same(a, b) {
  if (a.length !== b.length) return false
  for (let index = 0; index < a.length; index += 1) if (a[index] !== b[index]) return false
  return true
}

// A transport over `bytes` whose reads go through `answer`; resolves once pdf.js
// would have been given a range or told about a failure.
function serve(bytes, begin, end, answer = (served) => served) {
  const reads = []
  const { promise, resolve } = Promise.withResolvers()
  const transport = new HostRangeTransport(bytes.length, bytes.subarray(0, 65536), {
    read: async (offset, length) => {
      reads.push([offset, length])
      return answer(bytes.slice(offset, offset + length), reads.length - 1)
    },
    fail: (error) => resolve({ error }),
  })
  transport.onDataRange = vi.fn((at, chunk) => resolve({ at, chunk }))
  transport.requestDataRange(begin, end)
  return { transport, reads, outcome: promise }
}

describe('HostRangeTransport', () => {
  it('serves a 10 MiB range with reads of 4, 4 and 2 MiB and delivers it once', async () => {
    const bytes = source(11 * MiB)
    const { transport, reads, outcome } = serve(bytes, MiB, 11 * MiB)
    const { at, chunk } = await outcome
    expect(reads).toEqual([
      [MiB, 4 * MiB],
      [5 * MiB, 4 * MiB],
      [9 * MiB, 2 * MiB],
    ])
    expect(transport.onDataRange).toHaveBeenCalledTimes(1)
    expect(at).toBe(MiB)
    expect(same(chunk, bytes.subarray(MiB, 11 * MiB))).toBe(true)
    expect(Math.max(...reads.map(([, length]) => length))).toBeLessThanOrEqual(MAX_READ_BYTES)
  })

  it('continues a short answer from where it stopped', async () => {
    const bytes = source(300000)
    const { reads, outcome } = serve(bytes, 100000, 300000, (served, index) =>
      index === 0 ? served.subarray(0, 1234) : served,
    )
    const { chunk } = await outcome
    expect(reads).toEqual([
      [100000, 200000],
      [101234, 198766],
    ])
    expect(same(chunk, bytes.subarray(100000, 300000))).toBe(true)
  })

  it('fails an empty answer as a file that changed and delivers nothing', async () => {
    const bytes = source(200000)
    const { transport, outcome } = serve(bytes, 70000, 200000, (served, index) =>
      index === 1 ? served.subarray(0, 0) : served.subarray(0, 5000),
    )
    const { error } = await outcome
    expect(error.message).toBe(FILE_CHANGED)
    expect(transport.onDataRange).not.toHaveBeenCalled()
  })

  it('stops silently after abort, once the read under way has answered', async () => {
    const bytes = source(200000)
    const { promise: held, resolve: release } = Promise.withResolvers()
    const fail = vi.fn()
    const transport = new HostRangeTransport(bytes.length, bytes.subarray(0, 65536), {
      read: async () => {
        await held
        return bytes.slice(0, 10)
      },
      fail,
    })
    transport.onDataRange = vi.fn()
    transport.requestDataRange(65536, 200000)
    transport.abort()
    release()
    await new Promise((resolve) => setTimeout(resolve, 20))
    expect(transport.active).toBe(false)
    expect(transport.onDataRange).not.toHaveBeenCalled()
    expect(fail).not.toHaveBeenCalled()
  })
})
