// Before a Word conversion, every page's text layer is inspected so that the
// user learns which pages cannot become editable text. The scan shares the
// page with the rest of the interface, and a finished report is kept with its
// loaded document so that coming back to Word shows it at once.
import { computed, reactive, shallowRef, watch } from 'vue'
import { pageTextReader } from '../../viewer/pageText.js'

const YIELD_EVERY = 8
const finished = new WeakMap()

const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0))

// `activeDoc`, `mode`: refs of the shell.
export function useWordPrecheck({ activeDoc, mode }) {
  const report = shallowRef(null)
  let generation = 0

  async function scan(doc, run) {
    const pageCount = doc.pdf.numPages
    const current = reactive({ checked: 0, text: [], images: [], rotated: [], unknown: [] })
    report.value = current
    const texts = pageTextReader(doc.openCopy, pageCount)
    try {
      for (let number = 1; number <= pageCount; number += 1) {
        try {
          const content = await texts.read(number)
          if (run !== generation) return
          if (content.hasText) {
            current.text.push(number)
            if (content.rotated) current.rotated.push(number)
          } else {
            current.images.push(number)
          }
        } catch {
          if (run !== generation) return
          current.unknown.push(number)
        }
        current.checked = number
        if (number % YIELD_EVERY === 0) {
          await nextTurn()
          if (run !== generation) return
        }
      }
    } finally {
      texts.end()
    }
    finished.set(doc, current)
  }

  function restart() {
    generation += 1
    report.value = null
    const doc = activeDoc.value
    if (!doc || mode.value !== 'word') return
    const kept = finished.get(doc)
    if (kept) report.value = kept
    else scan(doc, generation)
  }

  watch([activeDoc, mode], restart, { immediate: true })

  const pageCount = computed(() => activeDoc.value?.pdf.numPages ?? 0)
  const ready = computed(() => report.value !== null && report.value.checked === pageCount.value)
  const imageOnly = computed(() => ready.value && report.value.text.length === 0 && report.value.unknown.length === 0)

  return { report, ready, imageOnly, pageCount }
}
