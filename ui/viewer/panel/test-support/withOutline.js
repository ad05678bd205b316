// Gives a generated test PDF (makePdf) an outline and named destinations by
// appending an incremental update: a new catalog, the outline items and a
// cross-reference section that points back at the original one. The original
// bytes stay as they are, as an editor that adds bookmarks would leave them.

const latin1 = new TextDecoder('latin1')
const encoder = new TextEncoder()

// `describe(pageRef)` returns { items, names }: `pageRef(n)` is the object
// reference of page n (from 1) in PDF syntax. Each item is { title, dest,
// action, items }: `dest` and `action` in PDF syntax (a name string such as
// "(intro)", an array such as "[12 0 R /Fit]", an action dictionary), `items`
// the children. `names`: destination name → explicit destination array.
export function withOutline(pdf, describe) {
  const original = latin1.decode(pdf)
  const pageObjects = [...original.matchAll(/(\d+) 0 obj\n<< \/Type \/Page /g)].map((match) => Number(match[1]))
  const pageRef = (page) => `${pageObjects[page - 1]} 0 R`
  const { items, names = {} } = describe(pageRef)
  const previousXref = Number(original.match(/startxref\n(\d+)\n%%EOF\n?$/)[1])
  const catalog = original.match(/1 0 obj\n<< \/Type \/Catalog (.*?) >>/)[1]
  const firstFree = Number([...original.matchAll(/\/Size (\d+)/g)].at(-1)[1])

  const bodies = new Map()
  let next = firstFree
  const outlinesRoot = next++
  // Numbers every item before writing, so that siblings can name each other.
  const number = (list) => list.map((item) => ({ ...item, id: next++, children: number(item.items ?? []) }))
  const tree = number(items)
  const countOf = (list) => list.reduce((sum, item) => sum + 1 + countOf(item.children), 0)
  const writeLevel = (list, parent) =>
    list.forEach((item, index) => {
      const links = [`/Parent ${parent} 0 R`]
      if (index > 0) links.push(`/Prev ${list[index - 1].id} 0 R`)
      if (index < list.length - 1) links.push(`/Next ${list[index + 1].id} 0 R`)
      if (item.children.length) {
        links.push(
          `/First ${item.children[0].id} 0 R /Last ${item.children.at(-1).id} 0 R /Count ${countOf(item.children)}`,
        )
      }
      const target = [item.dest && `/Dest ${item.dest}`, item.action && `/A ${item.action}`].filter(Boolean)
      bodies.set(item.id, `<< /Title ${utf16Text(item.title)} ${[...links, ...target].join(' ')} >>`)
      writeLevel(item.children, item.id)
    })
  writeLevel(tree, outlinesRoot)
  bodies.set(
    outlinesRoot,
    tree.length
      ? `<< /Type /Outlines /First ${tree[0].id} 0 R /Last ${tree.at(-1).id} 0 R /Count ${countOf(tree)} >>`
      : '<< /Type /Outlines /Count 0 >>',
  )
  const nameTree = Object.entries(names)
    .sort(([a], [b]) => (a < b ? -1 : 1))
    .map(([name, dest]) => `(${name}) ${dest}`)
    .join(' ')
  bodies.set(
    1,
    `<< /Type /Catalog ${catalog} /Outlines ${outlinesRoot} 0 R /Names << /Dests << /Names [${nameTree}] >> >> >>`,
  )

  let text = ''
  const offsets = new Map()
  for (const [id, body] of bodies) {
    offsets.set(id, pdf.length + byteLength(text))
    text += `${id} 0 obj\n${body}\nendobj\n`
  }
  const entry = (id) => `${String(offsets.get(id)).padStart(10, '0')} 00000 n \n`
  const added = [...bodies.keys()].filter((id) => id !== 1).sort((a, b) => a - b)
  const xref = pdf.length + byteLength(text)
  text += `xref\n1 1\n${entry(1)}${firstFree} ${added.length}\n${added.map(entry).join('')}`
  text += `trailer\n<< /Size ${next} /Root 1 0 R /Prev ${previousXref} >>\nstartxref\n${xref}\n%%EOF\n`

  const appended = encoder.encode(text)
  const file = new Uint8Array(pdf.length + appended.length)
  file.set(pdf)
  file.set(appended, pdf.length)
  return file
}

const byteLength = (text) => encoder.encode(text).length

// Text strings in UTF-16BE with a byte-order mark, so that any title survives.
function utf16Text(value) {
  let hex = 'FEFF'
  for (let index = 0; index < value.length; index += 1) hex += value.charCodeAt(index).toString(16).padStart(4, '0')
  return `<${hex}>`
}
