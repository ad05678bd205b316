// A page's first draw waits mostly for pdf.js's worker, which reads the page:
// it parses the content, loads the fonts and decodes the images, and does so
// slower for the first page of a document, while its code and the standard
// fonts are loaded as they are first used. pdf.js reads a page once for all
// its draws of the same kind at any scale (a surface's or a page drawn ahead),
// so the worker can read a page before the scale to draw it at is known: a
// draw that paints none of the page's operations, into a canvas of one pixel,
// settles once the page has been read, and a draw begun meanwhile takes the
// same reading over. The reader reads its starting page this way while it
// mounts and fits the zoom, and a page it goes to while it updates the view.
import { toRaw } from 'vue'

const paintNothing = () => false

// Starts reading page `page` of the open document `doc` (loading/documents.js);
// `cancel()` gives the reading up when it is no longer wanted, and gives back
// what it read (a draw that has taken it over goes on). The first page, which
// the opening has at hand, is asked for at once: a page still to be fetched
// from the worker is only handed over once the page's script is free again,
// which, while the reader mounts, is when the mount is over.
export function readPageContent(doc, page) {
  let task = null
  let read = null
  let cancelled = false
  const start = (proxy) => {
    if (cancelled) return undefined
    read = proxy
    const canvas = document.createElement('canvas')
    canvas.width = 1
    canvas.height = 1
    const drawing = proxy.render({ canvas, viewport: proxy.getViewport({ scale: 1 }), operationsFilter: paintNothing })
    task = drawing
    // Once read, there is no draw left to cancel.
    return drawing.promise.finally(() => (task = null))
  }
  const reading =
    page === 1 && doc.firstPage ? Promise.try(start, doc.firstPage) : toRaw(doc.pdf).getPage(page).then(start)
  // A page that cannot be read is reported by its surface, which reads it again.
  reading.catch(() => {})
  return {
    page,
    cancel() {
      cancelled = true
      task?.cancel()
      // pdf.js keeps what was read, decoded images and all, until the page is
      // cleaned up, which a surface does only for a page it has fetched; a
      // draw that took the reading over has it given back once it ends.
      read?.cleanup()
    },
  }
}
