// Writes large PDF files for the start-up benchmark as real scanned books are
// made: every page carries its own JPEG photograph and one line of text. The
// file is written as it is made, page after page, so that a file of a
// gigabyte never stands in memory; the photographs are encoded by worker
// threads a batch ahead of the writer.
import { closeSync, openSync, writeSync } from 'node:fs'
import { availableParallelism } from 'node:os'
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads'
import jpeg from 'jpeg-js'
import { pageTree } from '../../ui/viewer/test-support/makePdf.js'

export const PAGE_SIZE = [612, 792]
// Where the photograph stands on the page, in points from the bottom left:
// its middle is the page's middle, which is where the benchmark looks for
// drawn pixels.
export const IMAGE_BOX = [156, 246, 300, 300]
// Pixels of each photograph and its JPEG quality: about 36 KB per page, so
// that 25,000 pages make a file of about 900 MB.
const IMAGE_PIXELS = [222, 222]
const QUALITY = 80
const BATCH = 100

// A photograph that no other page has: seeded noise over a gradient, never
// lighter than light grey, so that a drawn photograph is told from paper.
function photograph(pageNumber) {
  const [width, height] = IMAGE_PIXELS
  const data = Buffer.alloc(width * height * 4)
  let seed = (pageNumber * 2654435761) >>> 0 || 1
  const random = () => {
    seed ^= seed << 13
    seed ^= seed >>> 17
    seed ^= seed << 5
    return (seed >>> 0) / 4294967296
  }
  const hue = [random(), random(), random()]
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const at = (y * width + x) * 4
      for (let channel = 0; channel < 3; channel += 1) {
        const ramp = channel === 0 ? x / width : channel === 1 ? y / height : hue[channel]
        data[at + channel] = Math.floor(20 + 120 * ramp * hue[channel] + 80 * random())
      }
      data[at + 3] = 255
    }
  }
  return jpeg.encode({ data, width, height }, QUALITY).data
}

if (!isMainThread) {
  parentPort.on('message', (first) => {
    const images = []
    for (let page = first; page < Math.min(first + BATCH, workerData.pageCount + 1); page += 1)
      images.push(photograph(page))
    parentPort.postMessage(images)
  })
}

// Hands out batches of pages to a few workers and gives the batches back in
// page order.
function photographer(pageCount) {
  const workers = Array.from({ length: Math.max(1, Math.min(6, availableParallelism() - 1)) }, () => {
    const worker = new Worker(new URL(import.meta.url), { workerData: { pageCount } })
    // A worker answers in the order in which it was asked.
    const answers = []
    worker.on('message', (images) => answers.shift()(images))
    return { worker, answers }
  })
  const pending = []
  let nextFirst = 1
  const ask = ({ worker, answers }) => {
    if (nextFirst > pageCount) return
    const first = nextFirst
    nextFirst += BATCH
    pending.push(new Promise((resolve) => answers.push(resolve)))
    worker.postMessage(first)
  }
  // Batches are asked round the pool, two ahead for each worker.
  let turn = 0
  for (let index = 0; index < workers.length * 2; index += 1) ask(workers[index % workers.length])
  return {
    async next() {
      const images = await pending.shift()
      ask(workers[turn++ % workers.length])
      return images
    },
    stop: () => Promise.all(workers.map(({ worker }) => worker.terminate())),
  }
}

const escapeText = (value) => value.replace(/[\\()]/g, (character) => `\\${character}`)

// Writes a PDF of `pageCount` pages to `path`; resolves with its size in bytes.
export async function writeImagePdf(path, pageCount) {
  const file = openSync(path, 'w')
  const offsets = []
  let length = 0
  const write = (part) => {
    const bytes = typeof part === 'string' ? Buffer.from(part, 'latin1') : part
    writeSync(file, bytes)
    length += bytes.length
  }
  const object = (number, ...parts) => {
    offsets[number] = length
    write(`${number} 0 obj\n`)
    for (const part of parts) write(part)
    write('\nendobj\n')
  }
  // Objects: 1 catalog, 2 root of the page tree, 3 font, then three per page
  // (page, content, photograph), then the inner nodes of the page tree.
  const firstPage = 4
  const perPage = 3
  const { rootKids, nodes, parentOf } = pageTree(pageCount, firstPage, perPage)
  const refs = (ids) => ids.map((id) => `${id} 0 R`).join(' ')
  const [width, height] = PAGE_SIZE
  const [left, bottom, boxWidth, boxHeight] = IMAGE_BOX
  const images = photographer(pageCount)
  try {
    write('%PDF-1.7\n%\xe2\xe3\xcf\xd3\n')
    object(1, '<< /Type /Catalog /Pages 2 0 R >>')
    object(2, `<< /Type /Pages /Count ${pageCount} /Kids [${refs(rootKids)}] >>`)
    object(3, '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>')
    let batch = []
    for (let index = 0; index < pageCount; index += 1) {
      if (batch.length === 0) batch = await images.next()
      const image = batch.shift()
      const page = firstPage + index * perPage
      object(
        page,
        `<< /Type /Page /Parent ${parentOf.get(page)} 0 R /MediaBox [0 0 ${width} ${height}] ` +
          `/Resources << /Font << /F1 3 0 R >> /XObject << /Im1 ${page + 2} 0 R >> >> /Contents ${page + 1} 0 R >>`,
      )
      const line = escapeText(`Page ${index + 1} of ${pageCount}: photograph number ${index + 1}`)
      const content =
        `BT /F1 18 Tf 72 ${height - 96} Td (${line}) Tj ET\n` +
        `q ${boxWidth} 0 0 ${boxHeight} ${left} ${bottom} cm /Im1 Do Q\n`
      object(page + 1, `<< /Length ${content.length} >>\nstream\n${content}\nendstream`)
      object(
        page + 2,
        `<< /Type /XObject /Subtype /Image /Width ${IMAGE_PIXELS[0]} /Height ${IMAGE_PIXELS[1]} ` +
          `/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${image.length} >>\nstream\n`,
        image,
        '\nendstream',
      )
    }
    for (const node of nodes) {
      object(
        node.id,
        `<< /Type /Pages /Parent ${parentOf.get(node.id)} 0 R /Count ${node.count} /Kids [${refs(node.kids)}] >>`,
      )
    }
    const count = firstPage + pageCount * perPage + nodes.length
    const xref = length
    write(`xref\n0 ${count}\n0000000000 65535 f \n`)
    // The table is written in slices: it is 20 bytes for every object.
    for (let start = 1; start < count; start += 10000) {
      const rows = []
      for (let number = start; number < Math.min(count, start + 10000); number += 1)
        rows.push(`${String(offsets[number]).padStart(10, '0')} 00000 n \n`)
      write(rows.join(''))
    }
    write(`trailer\n<< /Size ${count} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`)
  } finally {
    closeSync(file)
    await images.stop()
  }
  return length
}
