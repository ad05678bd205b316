// A six-page test PDF whose first page holds every kind of link a reader
// meets, each in a box of its own at the page's right (page space, 612 × 792
// points): places in the document by explicit array and by name, named
// actions, web and mail addresses, and the addresses that must lead nowhere.
// The page's text "Page 1" stays outside them but for its first two letters,
// which a link covers.
import { withOutline } from '../../panel/test-support/withOutline.js'
import { makePdf } from '../../test-support/makePdf.js'
import { withLinks } from './withLinks.js'

// Each link's name, its box and what it carries; a test finds a link by its
// box.
export const LINKS = Object.freeze({
  overText: { rect: [60, 688, 100, 726], dest: (pageRef) => `[${pageRef(2)} /Fit]` },
  place: { rect: [320, 700, 560, 740], dest: (pageRef) => `[${pageRef(4)} /XYZ 0 396 null]` },
  named: { rect: [320, 640, 560, 680], dest: () => '(chapter)' },
  next: { rect: [320, 580, 560, 620], action: '<< /S /Named /N /NextPage >>' },
  last: { rect: [320, 520, 560, 560], action: '<< /S /Named /N /LastPage >>' },
  web: { rect: [320, 460, 560, 500], action: '<< /S /URI /URI (https://example.com/vexa?links=1) >>' },
  mail: { rect: [320, 400, 560, 440], action: '<< /S /URI /URI (mailto:reader@example.com) >>' },
  file: { rect: [320, 340, 560, 380], action: '<< /S /URI /URI (file:///etc/passwd) >>' },
  script: { rect: [320, 280, 560, 320], action: '<< /S /URI /URI (javascript:alert\\(1\\)) >>' },
  scriptAction: { rect: [320, 220, 560, 260], action: '<< /S /JavaScript /JS (app.alert\\(1\\)) >>' },
})

export const PAGE_SIZE = [612, 792]

export function makeLinkedPdf() {
  const named = withOutline(makePdf({ pages: 6, size: PAGE_SIZE }), (pageRef) => ({
    items: [],
    names: { chapter: `[${pageRef(3)} /FitH 792]` },
  }))
  return withLinks(named, (pageRef) => ({
    1: Object.values(LINKS).map(({ rect, dest, action }) => ({ rect, dest: dest?.(pageRef), action })),
  }))
}
