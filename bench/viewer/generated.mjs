// The generated file that the search benchmarks look through: GENERATED_PAGES
// pages of a few words each, GENERATED_WORD on GENERATED_HITS alone.
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { makePdf } from '../../ui/viewer/test-support/makePdf.js'

export const GENERATED_PAGES = 25000
export const GENERATED_HITS = [3, 8001, 16001, 24998]
export const GENERATED_WORD = 'quokka'

// Writes a file of `pageCount` pages into `folder` and gives back its path.
export function generatedFile(folder, pageCount) {
  const pages = Array.from({ length: pageCount }, (_, index) =>
    GENERATED_HITS.includes(index + 1) ? { text: `Page ${index + 1} ${GENERATED_WORD}` } : {},
  )
  const path = join(folder, `generated-${pageCount}.pdf`)
  writeFileSync(path, makePdf({ pages }))
  return path
}
