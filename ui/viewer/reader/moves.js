// What the reading keys and the wheel do in each layout. Continuous scrolling
// moves the view as the engine itself would; the single and two-page layouts
// turn pages instead, after scrolling through a page (or row) that is larger
// than the view. These rules are pure so that tables test them directly.
import { pagesPerRow } from './pages.js'

// One arrow press moves the view this far, as the engine's own line step.
export const LINE_STEP = 40
// A page (or row) reaching less than this beyond the view counts as fully
// shown on that side: box edges fall on fractions of a pixel.
export const EDGE_SLACK = 1
// Wheel events closer together than this belong to one gesture: a flick of a
// touchpad or a quick spin of a wheel turns one page, not one per event.
export const WHEEL_GESTURE_GAP = 250

const scroll = (axis, amount, direction) => ({ kind: 'scroll', axis, amount, direction })

// The fixed reading keys; the page turns of PageUp and PageDown come from the
// shortcut table, where the user may have put them elsewhere.
const readingKeys = {
  ArrowDown: scroll('y', 'line', 1),
  ArrowUp: scroll('y', 'line', -1),
  ArrowRight: scroll('x', 'line', 1),
  ArrowLeft: scroll('x', 'line', -1),
  ' ': scroll('y', 'view', 1),
  'Shift+ ': scroll('y', 'view', -1),
  Home: { kind: 'end', to: 'first' },
  End: { kind: 'end', to: 'last' },
}

// The move a normalised key asks for, or null when it is not a reading key.
// `table`: the shortcut table ({ previous, next } used here).
export function keyMove(key, table) {
  if (!key) return null
  if (table.previous && key === table.previous) return { kind: 'turn', direction: -1 }
  if (table.next && key === table.next) return { kind: 'turn', direction: 1 }
  return readingKeys[key] ?? null
}

// Continuous scrolling scrolls; the other layouts turn at the edges.
export const turnsPages = (mode) => mode !== 'continuous'

// How far a Space press scrolls: the view's height less one line, so that
// the last line seen stays in sight; at least half the view in a very low one.
export function viewStep(height) {
  return Math.max(height - LINE_STEP, height / 2)
}

// A scroll in a page-turning layout: within the current page (or row) while
// it reaches `room` pixels beyond the view in the direction of the move, by
// at most that much, so that its edge comes to rest at the view's edge;
// a turn once nothing is left.
export function pagedScroll(direction, step, room) {
  return room > EDGE_SLACK ? { scrollBy: direction * Math.min(step, room) } : { turn: direction }
}

// The first page of the next or previous turn from `current`: one page, or a
// whole row of two in "double" (from the first page of the current row),
// clamped to the document.
export function turnTarget(current, direction, mode, pageCount) {
  const perRow = pagesPerRow(mode)
  const rowStart = current - ((current - 1) % perRow)
  return Math.min(Math.max(rowStart + direction * perRow, 1), pageCount)
}

// The wheel gesture after an event at `time` (ms) going `direction` (±1):
// the same gesture while the events keep their direction and come within
// the gap; a new one, not yet turned, otherwise.
export function nextGesture(gesture, time, direction) {
  const continues = gesture && gesture.direction === direction && time - gesture.last < WHEEL_GESTURE_GAP
  return continues ? { ...gesture, last: time } : { direction, last: time, turned: false }
}

// What a wheel event in the single-page layout does: "scroll" (the engine
// scrolls the page, which still reaches `room` pixels beyond the view),
// "turn" (at the page's edge, once per gesture), or "hold" (the rest of a
// gesture that has turned, so the new page shows from its edge).
export function wheelAction(gesture, room) {
  if (gesture.turned) return 'hold'
  return room > EDGE_SLACK ? 'scroll' : 'turn'
}
