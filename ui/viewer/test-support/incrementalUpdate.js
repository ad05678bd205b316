// Appends an incremental update to a PDF file: new or replaced objects and a
// cross-reference section that points back at the one before, as an editor
// leaves a file it changed. The original bytes stay as they are.

const latin1 = new TextDecoder('latin1')
const encoder = new TextEncoder()
const byteLength = (text) => encoder.encode(text).length

// The file's text, for reading its objects, and the first free object number.
export function readPdfText(pdf) {
  const text = latin1.decode(pdf)
  return { text, firstFree: Number([...text.matchAll(/\/Size (\d+)/g)].at(-1)[1]) }
}

// `bodies`: object number → its body in PDF syntax; `size`: one past the
// highest object number of the updated file.
export function appendUpdate(pdf, bodies, size) {
  const { text: original } = readPdfText(pdf)
  const previousXref = Number(original.match(/startxref\n(\d+)\n%%EOF\n?$/)[1])
  const root = original.match(/\/Root (\d+) 0 R/)[1]
  let text = ''
  const offsets = new Map()
  for (const [id, body] of bodies) {
    offsets.set(id, pdf.length + byteLength(text))
    text += `${id} 0 obj\n${body}\nendobj\n`
  }
  const ids = [...bodies.keys()].sort((a, b) => a - b)
  const xref = pdf.length + byteLength(text)
  text += 'xref\n'
  // One subsection per run of consecutive numbers.
  for (let start = 0; start < ids.length;) {
    let end = start + 1
    while (end < ids.length && ids[end] === ids[end - 1] + 1) end += 1
    text += `${ids[start]} ${end - start}\n`
    for (const id of ids.slice(start, end)) text += `${String(offsets.get(id)).padStart(10, '0')} 00000 n \n`
    start = end
  }
  text += `trailer\n<< /Size ${size} /Root ${root} 0 R /Prev ${previousXref} >>\nstartxref\n${xref}\n%%EOF\n`

  const appended = encoder.encode(text)
  const file = new Uint8Array(pdf.length + appended.length)
  file.set(pdf)
  file.set(appended, pdf.length)
  return file
}
