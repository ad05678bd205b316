// Gives a generated test PDF (makePdf) an outline and named destinations by
// appending an incremental update (a new catalog and the outline items), as
// an editor that adds bookmarks would leave it.

import { appendUpdate, readPdfText } from '../../test-support/incrementalUpdate.js'

// `describe(pageRef)` returns { items, names }: `pageRef(n)` is the object
// reference of page n (from 1) in PDF syntax. Each item is { title, dest,
// action, items }: `dest` and `action` in PDF syntax (a name string such as
// "(intro)", an array such as "[12 0 R /Fit]", an action dictionary), `items`
// the children. `names`: destination name → explicit destination array.
export function withOutline(pdf, describe) {
  const { text: original, firstFree } = readPdfText(pdf)
  const pageObjects = [...original.matchAll(/(\d+) 0 obj\n<< \/Type \/Page /g)].map((match) => Number(match[1]))
  const pageRef = (page) => `${pageObjects[page - 1]} 0 R`
  const { items, names = {} } = describe(pageRef)
  const catalog = original.match(/1 0 obj\n<< \/Type \/Catalog (.*?) >>/)[1]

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

  return appendUpdate(pdf, bodies, next)
}

// Text strings in UTF-16BE with a byte-order mark, so that any title survives.
function utf16Text(value) {
  let hex = 'FEFF'
  for (let index = 0; index < value.length; index += 1) hex += value.charCodeAt(index).toString(16).padStart(4, '0')
  return `<${hex}>`
}
