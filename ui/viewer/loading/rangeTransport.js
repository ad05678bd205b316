import { PDFDataRangeTransport } from '../pdfjs.js'

// The range chunk size that pdf.js is given, and what the host hands over
// before parsing (pdf.js takes initial data in whole chunks). Larger than
// pdf.js's own 64 KiB: pdf.js asks for the chunks of a cross-reference table
// one after another as it parses, and the table of a 25,000-page file is
// 1.5 MB, which at 64 KiB took thirty host calls in a row before the first
// page; a page's own objects still cost one read.
export const RANGE_CHUNK_BYTES = 262144
// Keeps every host answer bounded, whatever the size of the range pdf.js wants.
export const MAX_READ_BYTES = 4194304
export const FILE_CHANGED = '文件在读取过程中发生变化，请重新打开。'

// Serves the byte ranges that pdf.js asks for from a registered file through
// `read_pdf_chunk`. `read(offset, length)` resolves with the bytes the host
// answered; `fail(error)` is told about the first failure while active.
export class HostRangeTransport extends PDFDataRangeTransport {
  active = true
  #read
  #fail

  constructor(size, firstBlock, { read, fail }) {
    super(size, firstBlock)
    this.#read = read
    this.#fail = fail
  }

  requestDataRange(begin, end) {
    this.#serve(begin, end)
  }

  async #serve(begin, end) {
    const buffer = new Uint8Array(end - begin)
    let position = begin
    try {
      while (this.active && position < end) {
        const bytes = await this.#read(position, Math.min(end - position, MAX_READ_BYTES))
        if (!this.active) return
        if (bytes.length === 0) throw new Error(FILE_CHANGED)
        const taken = bytes.length > end - position ? bytes.subarray(0, end - position) : bytes
        buffer.set(taken, position - begin)
        position += taken.length
      }
      if (this.active) this.onDataRange(begin, buffer)
    } catch (error) {
      if (this.active) this.#fail(error)
    }
  }

  abort() {
    this.active = false
  }
}
