// Printing in a plain browser, in a real browser engine. The headless test
// browser cannot show a print dialog, so each test puts a stand-in in place
// of window.print: it records what the print would see and closes like the
// dialog, with "afterprint".
import '../../styles/app.css'
import { commands } from 'vitest/browser'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { commonOptions, getDocument } from '../../viewer/pdfjs.js'
import { corpusFile } from '../../viewer/test-support/hostDouble.js'
import { makePdf } from '../../viewer/test-support/makePdf.js'
import { printPages, printRefused } from './printing.js'

const realPrint = window.print
let tasks = []
let printCalls
let madeUrls
const realCreateObjectURL = URL.createObjectURL

async function open(bytes) {
  const task = getDocument({ ...commonOptions, data: bytes })
  tasks.push(task)
  return task.promise
}

// `look()` runs where the print dialog would show.
function printWith(look = () => {}) {
  window.print = () => {
    printCalls += 1
    Promise.resolve(look()).then(() => window.dispatchEvent(new Event('afterprint')))
  }
}

beforeEach(() => {
  printCalls = 0
  madeUrls = []
  URL.createObjectURL = (blob) => {
    const url = realCreateObjectURL(blob)
    madeUrls.push(url)
    return url
  }
})
afterEach(async () => {
  window.print = realPrint
  URL.createObjectURL = realCreateObjectURL
  await commands.emulateMedia('screen')
  await Promise.all(tasks.splice(0).map((task) => task.destroy()))
})

const revoked = (url) =>
  fetch(url).then(
    () => false,
    () => true,
  )
const noProgress = () => {}

// What is left of a print in the page once it is over.
async function leftovers() {
  return {
    container: document.getElementById('print-document'),
    pageRules: [...document.styleSheets]
      .flatMap((sheet) => [...sheet.cssRules])
      .filter((rule) => rule instanceof CSSPageRule).length,
    revoked: (await Promise.all(madeUrls.map(revoked))).every(Boolean),
  }
}
const nothingLeft = { container: null, pageRules: 0, revoked: true }

describe('printing', () => {
  it('lays out one sheet per page at its own size, alone in print media, then removes it all', async () => {
    const pdf = await open(
      makePdf({ pages: [{ size: [842, 595] }, { size: [595, 842] }, { size: [300, 500], rotate: 90 }] }),
    )
    const screenContent = document.createElement('p')
    screenContent.textContent = 'the reader'
    document.body.prepend(screenContent)
    let seen
    printWith(async () => {
      const sections = [...document.querySelectorAll('#print-document > section')]
      const rules = [...document.styleSheets]
        .flatMap((sheet) => [...sheet.cssRules])
        .filter((rule) => rule instanceof CSSPageRule)
        .map((rule) => rule.cssText)
      await commands.emulateMedia('print')
      seen = {
        rules,
        sections: sections.map((section) => {
          const box = section.getBoundingClientRect()
          const image = section.querySelector('img').getBoundingClientRect()
          return {
            page: section.dataset.sourcePage,
            named: getComputedStyle(section).page,
            box: [box.width, box.height].map(Math.round),
            imageFills: image.width === box.width && image.height === box.height,
            pixels: [section.querySelector('img').naturalWidth, section.querySelector('img').naturalHeight],
          }
        }),
        screenContentShown: getComputedStyle(screenContent).display !== 'none',
      }
    })
    const progress = []
    await printPages(pdf, [1, 2, 3], new AbortController().signal, (count) => progress.push(count))
    screenContent.remove()

    expect(progress).toEqual([1, 2, 3])
    expect(printCalls).toBe(1)
    expect(seen.rules).toEqual([
      '@page sheet1 { size: 842pt 595pt; margin: 0px; }',
      '@page sheet2 { size: 595pt 842pt; margin: 0px; }',
      '@page sheet3 { size: 500pt 300pt; margin: 0px; }',
    ])
    // 1 pt is 4/3 CSS pixels.
    expect(seen.sections).toEqual([
      { page: '1', named: 'sheet1', box: [1123, 793], imageFills: true, pixels: [1684, 1190] },
      { page: '2', named: 'sheet2', box: [793, 1123], imageFills: true, pixels: [1190, 1684] },
      { page: '3', named: 'sheet3', box: [667, 400], imageFills: true, pixels: [1000, 600] },
    ])
    expect(seen.screenContentShown).toBe(false)
    expect(await leftovers()).toEqual(nothingLeft)
  })

  it('stops at the second of ten pages when cancelled there and leaves nothing behind', async () => {
    const pdf = await open(makePdf({ pages: 10, size: [1190, 1684] }))
    printWith()
    const controller = new AbortController()
    const progress = []
    const failure = await printPages(pdf, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], controller.signal, (count) => {
      progress.push(count)
      if (count === 2) queueMicrotask(() => controller.abort('cancelled'))
    }).catch((error) => error)
    expect(failure).toBe('cancelled')
    expect(progress).toEqual([1, 2])
    expect(printCalls).toBe(0)
    expect(madeUrls.length).toBe(1)
    expect(await leftovers()).toEqual(nothingLeft)
  })

  it('refuses a document that forbids printing before drawing any page', async () => {
    const pdf = await open(await corpusFile('encrypted-ownerpw-rc4-novapdf.pdf'))
    printWith()
    const failure = await printPages(pdf, [1], new AbortController().signal, noProgress).catch((error) => error)
    expect(failure).toBe(printRefused)
    expect([printCalls, madeUrls.length]).toEqual([0, 0])
    expect(await leftovers()).toEqual(nothingLeft)
  })

  it('prints a document that forbids printing but allows high-quality printing', async () => {
    // qpdf's print levels always include plain printing, so its AES-256
    // output gets the permission word patched: only high-quality printing
    // (bit 12) stays. That cipher leaves the word out of the file key.
    const encrypted = Uint8Array.fromBase64(await commands.encryptPdf(makePdf().toBase64(), ['--print=none']))
    const text = new TextDecoder('latin1').decode(encrypted)
    const at = text.indexOf('/P -2056')
    expect(at).toBeGreaterThan(0)
    encrypted.set(new TextEncoder().encode('/P -8   '), at)
    const pdf = await open(encrypted)
    expect([...(await pdf.getPermissions())]).toEqual(expect.arrayContaining([2048]))
    expect([...(await pdf.getPermissions())]).not.toContain(4)
    printWith()
    await printPages(pdf, [1], new AbortController().signal, noProgress)
    expect(printCalls).toBe(1)
  })

  it('fails with the failure of a print call that fails at once, and cleans up', async () => {
    const pdf = await open(makePdf())
    window.print = () => {
      throw new DOMException('printing is blocked', 'NotSupportedError')
    }
    const failure = await printPages(pdf, [1], new AbortController().signal, noProgress).catch((error) => error)
    expect(failure.name).toBe('NotSupportedError')
    expect(await leftovers()).toEqual(nothingLeft)
  })
})
