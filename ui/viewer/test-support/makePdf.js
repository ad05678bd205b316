// Writes small, valid PDF files for tests and the benchmark: one page object
// and one content stream per page, Helvetica text, a balanced page tree and a
// classic cross-reference table. Plain ECMAScript, so that both the browser
// and Node can use it.

const encoder = new TextEncoder()
// Kids per page-tree node. A tree whose nodes carry /Count lets a reader find
// one page without touching every page object, as real producers write it.
const FANOUT = 16

// `pages`: a count, or a list of { size: [w, h], rotate, text } (text null for
// a page without text). `padding`: bytes of content-stream comments per page,
// to make a file large without making it slow to draw.
export function makePdf({ pages = 1, size = [612, 792], rotate = 0, text, padding = 0 } = {}) {
  const sheets =
    typeof pages === 'number'
      ? Array.from({ length: pages }, (_, index) => ({
          size,
          rotate,
          text: text === undefined ? `Page ${index + 1}` : text,
        }))
      : pages.map((page, index) => ({ size, rotate, text: `Page ${index + 1}`, ...page }))
  const chunks = []
  const offsets = []
  let length = 0
  const write = (textPart) => {
    const bytes = encoder.encode(textPart)
    chunks.push(bytes)
    length += bytes.length
  }
  const object = (number, body) => {
    offsets[number] = length
    write(`${number} 0 obj\n${body}\nendobj\n`)
  }
  const firstPage = 4
  const { rootKids, nodes, parentOf } = pageTree(sheets.length, firstPage)
  const refs = (ids) => ids.map((id) => `${id} 0 R`).join(' ')
  const filler = padding > 0 ? `${'% '.padEnd(99, 'x')}\n`.repeat(Math.ceil(padding / 100)) : ''

  write('%PDF-1.7\n%\xe2\xe3\xcf\xd3\n')
  object(1, '<< /Type /Catalog /Pages 2 0 R >>')
  object(2, `<< /Type /Pages /Count ${sheets.length} /Kids [${refs(rootKids)}] >>`)
  for (const node of nodes) {
    object(
      node.id,
      `<< /Type /Pages /Parent ${parentOf.get(node.id)} 0 R /Count ${node.count} /Kids [${refs(node.kids)}] >>`,
    )
  }
  object(3, '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>')
  sheets.forEach((sheet, index) => {
    const pageNumber = firstPage + index * 2
    const [width, height] = sheet.size
    const rotation = sheet.rotate ? ` /Rotate ${sheet.rotate}` : ''
    object(
      pageNumber,
      `<< /Type /Page /Parent ${parentOf.get(pageNumber)} 0 R /MediaBox [0 0 ${width} ${height}]${rotation} ` +
        `/Resources << /Font << /F1 3 0 R >> >> /Contents ${pageNumber + 1} 0 R >>`,
    )
    const drawing =
      sheet.text == null
        ? `0.2 0.4 0.8 rg 40 40 ${width - 80} ${height - 80} re f\n`
        : `BT /F1 24 Tf 72 ${height - 96} Td (${escapeText(sheet.text)}) Tj ET\n0.8 0.1 0.1 rg 72 72 120 60 re f\n`
    const content = drawing + filler
    object(pageNumber + 1, `<< /Length ${encoder.encode(content).length} >>\nstream\n${content}\nendstream`)
  })
  const count = firstPage + sheets.length * 2 + nodes.length
  const xref = length
  const rows = ['0000000000 65535 f \n']
  for (let number = 1; number < count; number += 1) rows.push(`${String(offsets[number]).padStart(10, '0')} 00000 n \n`)
  write(`xref\n0 ${count}\n${rows.join('')}trailer\n<< /Size ${count} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`)

  const file = new Uint8Array(length)
  let position = 0
  for (const bytes of chunks) {
    file.set(bytes, position)
    position += bytes.length
  }
  return file
}

// Groups the page objects, the first numbered `firstPage` and each `stride`
// after the one before, under intermediate nodes numbered after them all.
export function pageTree(pageCount, firstPage, stride = 2) {
  const parentOf = new Map()
  const nodes = []
  let next = firstPage + pageCount * stride
  let level = Array.from({ length: pageCount }, (_, index) => ({ id: firstPage + index * stride, count: 1 }))
  while (level.length > FANOUT) {
    const upper = []
    for (let start = 0; start < level.length; start += FANOUT) {
      const group = level.slice(start, start + FANOUT)
      const node = { id: next, kids: group.map((kid) => kid.id), count: group.reduce((sum, kid) => sum + kid.count, 0) }
      next += 1
      for (const kid of group) parentOf.set(kid.id, node.id)
      nodes.push(node)
      upper.push(node)
    }
    level = upper
  }
  for (const kid of level) parentOf.set(kid.id, 2)
  return { rootKids: level.map((kid) => kid.id), nodes, parentOf }
}

function escapeText(value) {
  return value.replace(/[\\()]/g, (character) => `\\${character}`)
}
