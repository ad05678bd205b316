// A ten-page test PDF whose two-level outline holds every kind of entry the
// panel meets: a named destination, explicit arrays with a page reference and
// with a zero-based page index (one past the end), a web link, a name that the
// document does not define, and a reference to an object that is no page.
import { makePdf } from '../../test-support/makePdf.js'
import { withOutline } from './withOutline.js'

export function makeOutlinedPdf() {
  return withOutline(makePdf({ pages: 10 }), (pageRef) => ({
    names: { intro: `[${pageRef(3)} /XYZ 0 792 null]` },
    items: [
      {
        title: '第一章 Introduction',
        dest: '(intro)',
        items: [
          { title: 'A section on page 5', dest: `[${pageRef(5)} /Fit]` },
          { title: 'Index 11 of ten pages', dest: '[11 /Fit]' },
        ],
      },
      { title: 'Project website', action: '<< /S /URI /URI (https://example.com/) >>' },
      { title: 'Undefined name', dest: '(nowhere)' },
      // Object 3 is the font of every generated page.
      { title: 'Not a page', dest: '[3 0 R /Fit]' },
    ],
  }))
}
