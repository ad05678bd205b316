import { describe, expect, it, vi } from 'vitest'
import { closePdfDocument, describeOpenError, openPdfDocument, PASSWORD_CANCELLED } from './documents.js'
import { corpusFile, hostDouble } from '../test-support/hostDouble.js'
import { makePdf } from '../test-support/makePdf.js'
import { endWorker, startEarlyWorker, takeWorker } from '../pdfjs.js'

const noPassword = () => Promise.reject(new Error('no password expected'))

// A password prompt that answers with the given texts in turn, then cancels.
function prompt(...answers) {
  const retries = []
  const requestPassword = (retry) => {
    retries.push(retry)
    return answers.length ? Promise.resolve(answers.shift()) : Promise.reject(new Error('cancelled'))
  }
  return { requestPassword, retries }
}

describe('the worker started early', () => {
  it('serves the next document opened, which ends it when it closes', async () => {
    const double = hostDouble({ '/docs/a.pdf': makePdf({ pages: 2 }), '/docs/b.pdf': makePdf({ pages: 3 }) })
    const worker = startEarlyWorker()
    // pdf.js does not end a thread it was handed; closing must.
    const endThread = vi.spyOn(worker.port, 'terminate')
    const first = await openPdfDocument('/docs/a.pdf', noPassword, { host: double.host })
    const second = await openPdfDocument('/docs/b.pdf', noPassword, { host: double.host })
    expect(worker.destroyed).toBe(false)
    await closePdfDocument(first)
    expect(worker.destroyed).toBe(true)
    expect(endThread).toHaveBeenCalledOnce()
    // The other document has a worker of its own.
    await (await second.pdf.getPage(3)).getOperatorList()
    await closePdfDocument(second)
  })

  it('ends with an opening that fails', async () => {
    const double = hostDouble({ '/docs/bad.pdf': new TextEncoder().encode('not a pdf at all') })
    const worker = startEarlyWorker()
    const endThread = vi.spyOn(worker.port, 'terminate')
    await expect(openPdfDocument('/docs/bad.pdf', noPassword, { host: double.host })).rejects.toBeTruthy()
    expect(worker.destroyed).toBe(true)
    expect(endThread).toHaveBeenCalledOnce()
    // Taken once: the next document has a worker of its own.
    const next = takeWorker()
    expect(next).not.toBe(worker)
    endWorker(next)
  })
})

describe('opening a registered file', () => {
  it('reads a file of at most 64 KiB in one host call and needs no more', async () => {
    const double = hostDouble({ '/docs/small.pdf': await corpusFile('cjk-ja-cmap-sjis-nonembedded.pdf') })
    const doc = await openPdfDocument('/docs/small.pdf', noPassword, { host: double.host })
    const page = await doc.pdf.getPage(2)
    await page.getOperatorList()
    expect(double.reads).toEqual([{ offset: 0, length: 2323 }])
    expect(doc).toMatchObject({ name: 'small.pdf', path: '/docs/small.pdf', size: 2323, password: '' })
    await closePdfDocument(doc)
    expect(double.calls.at(-1)).toBe('close_pdf')
    expect(double.registered.size).toBe(0)
  })

  it('reads a large file in ranges of at most 4 MiB and only what the first page needs', async () => {
    const bytes = await corpusFile('large-latin-notation-930p.pdf')
    const double = hostDouble({ '/docs/notation.pdf': bytes })
    const doc = await openPdfDocument('/docs/notation.pdf', noPassword, { host: double.host })
    await (await doc.pdf.getPage(1)).getOperatorList()
    expect(doc.pdf.numPages).toBe(930)
    expect(double.reads[0]).toEqual({ offset: 0, length: 262144 })
    expect(double.reads.every((read) => read.length <= 4194304)).toBe(true)
    // Without background fetching the reads stay a small part of the file and never repeat a byte.
    expect(double.bytesRead() / bytes.length).toBeLessThan(0.25)
    const sorted = [...double.reads].sort((a, b) => a.offset - b.offset)
    sorted
      .slice(1)
      .forEach((read, index) => expect(read.offset).toBeGreaterThanOrEqual(sorted[index].offset + sorted[index].length))
    await closePdfDocument(doc)
  })

  it('reads the 1 MB cross-reference table of a 25,000-page file in a few host calls', async () => {
    const bytes = makePdf({ pages: 25000 })
    const double = hostDouble({ '/docs/long.pdf': bytes })
    const doc = await openPdfDocument('/docs/long.pdf', noPassword, { host: double.host })
    expect(doc.pdf.numPages).toBe(25000)
    // pdf.js asks for the table's chunks one after another: at 256 KiB a
    // chunk, a few of them and the first read; at 64 KiB it took nineteen.
    expect(double.reads.length).toBeLessThanOrEqual(7)
    await closePdfDocument(doc)
  })

  it('fails with the file-changed message on an empty answer and closes the registration', async () => {
    const double = hostDouble(
      { '/docs/paper.pdf': await corpusFile('latin-paper-tracemonkey.pdf') },
      { answer: (served, index) => (index === 0 ? served : served.subarray(0, 0)) },
    )
    const failure = await openPdfDocument('/docs/paper.pdf', noPassword, { host: double.host }).catch((error) => error)
    expect(describeOpenError(failure)).toBe('无法打开 PDF：文件在读取过程中发生变化，请重新打开。')
    expect(double.calls.at(-1)).toBe('close_pdf')
    expect(double.registered.size).toBe(0)
  })

  it('passes a refused registration on as the host text', async () => {
    const double = hostDouble({})
    const failure = await openPdfDocument('/docs/missing.pdf', noPassword, { host: double.host }).catch(
      (error) => error,
    )
    expect(describeOpenError(failure)).toBe('文件不存在或无法访问，请重新选择文件。')
    expect(double.calls).toEqual(['register_pdf'])
  })

  // The request never reached the host: its error is no host text and would
  // show raw, in English inside the Chinese interface.
  it.each([
    ['registering', 'register_pdf'],
    ['the first read', 'read_pdf_chunk'],
  ])('words a bridge failure while %s as a failed opening', async (_, broken) => {
    const double = hostDouble({ '/docs/paper.pdf': await corpusFile('latin-paper-tracemonkey.pdf') })
    const host = (command, args) =>
      command === broken ? Promise.reject(new TypeError('Failed to fetch')) : double.host(command, args)
    const failure = await openPdfDocument('/docs/paper.pdf', noPassword, { host }).catch((error) => error)
    expect(describeOpenError(failure)).toBe('无法打开 PDF：Failed to fetch')
    expect(double.registered.size).toBe(0)
  })

  it('tells of a read that fails after the document has opened', async () => {
    // Shortened on disk once it is open: the reads then find nothing.
    let shortened = false
    const double = hostDouble(
      { '/docs/large.pdf': await corpusFile('large-latin-notation-930p.pdf') },
      { answer: (served) => (shortened ? served.subarray(0, 0) : served) },
    )
    const doc = await openPdfDocument('/docs/large.pdf', noPassword, { host: double.host })
    shortened = true
    let told = null
    doc.unreadable.then((error) => (told = error.message))
    // The page's own promise may never settle once its document is gone.
    doc.pdf
      .getPage(900)
      .then((page) => page.getTextContent())
      .catch(() => {})
    await expect.poll(() => told).toBe('文件在读取过程中发生变化，请重新打开。')
    await closePdfDocument(doc)
  })

  it('fails an empty file as an invalid PDF after a read of 0 bytes', async () => {
    const double = hostDouble({ '/docs/empty.pdf': new Uint8Array(0) })
    const failure = await openPdfDocument('/docs/empty.pdf', noPassword, { host: double.host }).catch((error) => error)
    expect(double.reads).toEqual([{ offset: 0, length: 0 }])
    expect(describeOpenError(failure)).toBe('文件不是有效的 PDF，可能已损坏或无法读取。')
    expect(double.registered.size).toBe(0)
  })
})

describe('password exchange', () => {
  it('opens an encrypted file after one wrong password and keeps the right one until closed', async () => {
    const double = hostDouble({ '/docs/locked.pdf': await corpusFile('encrypted-userpw-rc4-novapdf.pdf') })
    const { requestPassword, retries } = prompt('wrong', 'test')
    const doc = await openPdfDocument('/docs/locked.pdf', requestPassword, { host: double.host })
    expect(retries).toEqual([false, true])
    expect(doc.pdf.numPages).toBe(4)
    expect(doc.password).toBe('test')
    await closePdfDocument(doc)
    expect(doc.password).toBe('')
  })

  it.each([
    ['on the first request', [], [false]],
    ['after one wrong password', ['wrong'], [false, true]],
  ])('cancelling %s leaves no registration behind', async (_, answers, expectedRetries) => {
    const double = hostDouble({ '/docs/locked.pdf': await corpusFile('encrypted-userpw-aes256-qpdf.pdf') })
    const { requestPassword, retries } = prompt(...answers)
    const failure = await openPdfDocument('/docs/locked.pdf', requestPassword, { host: double.host }).catch(
      (error) => error,
    )
    expect(failure).toBe(PASSWORD_CANCELLED)
    expect(describeOpenError(failure)).toBe('已取消打开加密文档。')
    expect(retries).toEqual(expectedRetries)
    expect(double.calls.at(-1)).toBe('close_pdf')
    expect(double.registered.size).toBe(0)
  })
})

describe('copies of a document', () => {
  // What a copy reads of the page, to tell it read the same file.
  const firstText = async (pdf) =>
    (await (await pdf.getPage(1)).getTextContent()).items.map((item) => item.str).join('')

  it.each([
    [
      'a registered file',
      (bytes, double) => openPdfDocument('/docs/locked.pdf', prompt('test').requestPassword, { host: double.host }),
    ],
    ['a browser file', (bytes) => openPdfDocument(new File([bytes], 'locked.pdf'), prompt('test').requestPassword)],
  ])('of %s open with its password on a worker of their own, which ends with them', async (_, open) => {
    const bytes = await corpusFile('encrypted-userpw-rc4-novapdf.pdf')
    const double = hostDouble({ '/docs/locked.pdf': bytes })
    const doc = await open(bytes, double)
    const endThread = vi.spyOn(Worker.prototype, 'terminate')
    const copy = await doc.openCopy()
    const pdf = await copy.promise
    const text = await firstText(doc.pdf)
    expect([pdf.numPages, await firstText(pdf)]).toEqual([4, text])
    expect(endThread).not.toHaveBeenCalled()
    await copy.destroy()
    // The copy's own thread; the document's goes on.
    expect(endThread).toHaveBeenCalled()
    endThread.mockRestore()
    expect(await firstText(doc.pdf)).toBe(text)
    await closePdfDocument(doc)
  })

  it('read through the registration of the document, what they read while they open from the host once', async () => {
    const double = hostDouble({ '/docs/long.pdf': makePdf({ pages: 25000 }) })
    const doc = await openPdfDocument('/docs/long.pdf', noPassword, { host: double.host })
    const readsOf = async (copy, page) => {
      const before = double.reads.length
      const pdf = await copy.promise
      const opening = double.reads.length - before
      await pdf.getPage(page)
      return [opening, double.reads.length - before - opening]
    }
    const first = await doc.openCopy()
    const [firstOpening] = await readsOf(first, 1)
    expect(firstOpening).toBeGreaterThan(2)
    const second = await doc.openCopy()
    // Page 20,000 lies beyond what opening reads, and each copy reads it itself.
    expect(await readsOf(second, 20000)).toEqual([0, 1])
    expect((await readsOf(first, 20000))[1]).toBe(1)
    expect(double.calls.filter((call) => call === 'register_pdf').length).toBe(1)
    await Promise.all([first.destroy(), second.destroy()])
    await closePdfDocument(doc)
    expect(double.registered.size).toBe(0)
  })
})

describe('opening a browser file', () => {
  it('reads it whole, registers nothing and sends nothing on closing', async () => {
    const double = hostDouble({})
    const file = new File([makePdf({ pages: 3 })], 'Preview.pdf', { type: 'application/pdf' })
    const doc = await openPdfDocument(file, noPassword, { host: double.host })
    expect(doc).toMatchObject({ name: 'Preview.pdf', path: '', size: file.size, password: '' })
    expect(doc.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/)
    expect(doc.pdf.numPages).toBe(3)
    await closePdfDocument(doc)
    expect(double.calls).toEqual([])
  })
})

describe('describeOpenError', () => {
  const named = (name, message = '') => Object.assign(new Error(message), { name })
  it.each([
    [named('PasswordException', 'No password given'), '密码不正确或已取消输入。'],
    [named('InvalidPDFException', 'Invalid PDF structure.'), '文件不是有效的 PDF，可能已损坏或无法读取。'],
    [named('MissingPDFException'), '文件不是有效的 PDF，可能已损坏或无法读取。'],
    [new Error('Worker was destroyed'), '已取消打开文件。'],
    ['文档已关闭。', '文档已关闭。'],
    [new Error('Unexpected token'), '无法打开 PDF：Unexpected token'],
    [new Error(''), '无法打开 PDF：请检查文件是否可用。'],
    [undefined, '无法打开 PDF：请检查文件是否可用。'],
  ])('%s', (error, message) => {
    expect(describeOpenError(error)).toBe(message)
  })
})
