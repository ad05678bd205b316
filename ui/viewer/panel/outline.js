// The document's outline as the side panel lists it.

// Left padding of an outline entry: top-level entries sit 16 px in, each level
// below another 12 px.
export const OUTLINE_INDENT = 16
export const OUTLINE_LEVEL_STEP = 12

export function outlineIndent(depth) {
  return OUTLINE_INDENT + OUTLINE_LEVEL_STEP * depth
}

// pdf.js's outline tree as a flat list in reading order: each item, then its
// children one level deeper. Walked with a stack, so that an absurdly deep
// outline in a damaged file cannot exhaust the call stack.
export function flattenOutline(items) {
  const entries = []
  const pending = [...(items ?? [])].reverse().map((item) => ({ item, depth: 0 }))
  while (pending.length) {
    const { item, depth } = pending.pop()
    entries.push({ title: item.title, dest: item.dest ?? null, depth })
    const children = item.items ?? []
    for (let index = children.length - 1; index >= 0; index -= 1)
      pending.push({ item: children[index], depth: depth + 1 })
  }
  return entries
}

// `pdf`: the raw pdf.js document (not a reactive proxy).
export async function readOutline(pdf) {
  return flattenOutline(await pdf.getOutline())
}
