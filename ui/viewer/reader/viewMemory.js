// What a reader remembers of a document while it stays open, so that a reader
// made again for it (after switching tabs or work modes) starts where the last
// one left off. Keyed weakly: the memory goes with the document record.
const memory = new WeakMap()

export function recallView(doc) {
  return memory.get(doc)
}

export function rememberView(doc, view) {
  memory.set(doc, view)
}
