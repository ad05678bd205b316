// Work on a page surface's text layer: painting search matches into its text
// runs and turning a selection over it into page-space rectangles.

// `items`: the text of each run, numbered as pdf.js lists the text items;
// `elements`: the run element of each item. Restores the runs painted before
// (`painted`, a set of item numbers, updated in place) and paints `matches`.
export function paintMatches({ items, elements }, matches, active, painted) {
  for (const item of painted) {
    if (elements[item]) elements[item].textContent = items[item]
  }
  painted.clear()
  const byItem = new Map()
  ;(matches ?? []).forEach((match, index) => {
    for (const piece of match) {
      if (!byItem.has(piece.item)) byItem.set(piece.item, [])
      byItem.get(piece.item).push({ ...piece, index })
    }
  })
  for (const [item, pieces] of byItem) {
    const element = elements[item]
    const text = items[item]
    if (!element || text === undefined) continue
    pieces.sort((a, b) => a.start - b.start)
    const parts = []
    let at = 0
    for (const piece of pieces) {
      if (piece.start > at) parts.push(text.slice(at, piece.start))
      const mark = document.createElement('mark')
      if (piece.index === active) mark.className = 'active-match'
      mark.textContent = text.slice(piece.start, piece.end)
      parts.push(mark)
      at = Math.max(at, piece.end)
    }
    if (at < text.length) parts.push(text.slice(at))
    element.replaceChildren(...parts)
    painted.add(item)
  }
}

// The part of `range` that lies on this page, as [x1, y1, x2, y2] rectangles
// in page space; empty when the range does not touch the text layer.
export function selectionRects(range, textLayer, canvas, viewport) {
  const origin = canvas.getBoundingClientRect()
  const rects = []
  const walker = document.createTreeWalker(textLayer, NodeFilter.SHOW_TEXT)
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!range.intersectsNode(node) || !node.data.trim()) continue
    const part = document.createRange()
    part.selectNodeContents(node)
    if (part.compareBoundaryPoints(Range.START_TO_START, range) < 0)
      part.setStart(range.startContainer, range.startOffset)
    if (part.compareBoundaryPoints(Range.END_TO_END, range) > 0) part.setEnd(range.endContainer, range.endOffset)
    for (const box of part.getClientRects()) {
      if (box.width === 0 || box.height === 0) continue
      const [x1, y1] = viewport.convertToPdfPoint(box.left - origin.left, box.top - origin.top)
      const [x2, y2] = viewport.convertToPdfPoint(box.right - origin.left, box.bottom - origin.top)
      rects.push([x1, y1, x2, y2])
    }
  }
  return rects
}

// Mark rectangles of this page in viewport pixels, from page space. Stored
// marks are checked only for their id, parts and page when they are loaded,
// so a part or rectangle of another shape is left out here rather than
// breaking the drawing of every mark on the page.
export function markBoxes(marks, page, viewport) {
  const boxes = []
  for (const mark of marks ?? []) {
    if (!Array.isArray(mark?.parts)) continue
    for (const part of mark.parts) {
      if (part?.page !== page || !Array.isArray(part.rects)) continue
      for (const rect of part.rects) {
        if (!isPageRect(rect)) continue
        const [x1, y1, x2, y2] = rect
        const [ax, ay] = viewport.convertToViewportPoint(x1, y1)
        const [bx, by] = viewport.convertToViewportPoint(x2, y2)
        boxes.push({
          id: mark.id,
          kind: mark.kind,
          left: Math.min(ax, bx),
          top: Math.min(ay, by),
          width: Math.abs(ax - bx),
          height: Math.abs(ay - by),
        })
      }
    }
  }
  return boxes
}

// [x1, y1, x2, y2]: four finite numbers.
const isPageRect = (rect) => Array.isArray(rect) && rect.length === 4 && rect.every(Number.isFinite)
