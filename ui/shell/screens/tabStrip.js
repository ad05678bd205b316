// How the tab strip scrolls once its tabs are wider than its room: where it
// stands, how far an arrow button moves it, what the wheel does to it, and
// the smallest movement that shows a whole tab.

// Scroll places within this of an end count as that end: they fall on
// fractions of a pixel.
const END_SLACK = 1
// A wheel that counts in lines moves about this far a line.
const WHEEL_LINE = 40

// `scrollLeft`, `clientWidth`, `scrollWidth` of the strip.
export function stripState({ scrollLeft, clientWidth, scrollWidth }) {
  const overflowing = scrollWidth - clientWidth > END_SLACK
  return {
    overflowing,
    atStart: !overflowing || scrollLeft <= END_SLACK,
    atEnd: !overflowing || scrollLeft >= scrollWidth - clientWidth - END_SLACK,
  }
}

// An arrow button moves the strip by most of its width, so that the tab cut
// at the edge is shown whole after the step.
export function stripStep(clientWidth) {
  return Math.max(Math.round(clientWidth * 0.8), 1)
}

// The wheel scrolls the strip sideways, whichever way the wheel turns: the
// larger of the two movements wins.
export function wheelDistance({ deltaX, deltaY, deltaMode }) {
  const delta = Math.abs(deltaX) > Math.abs(deltaY) ? deltaX : deltaY
  return deltaMode === 1 ? delta * WHEEL_LINE : delta
}

// The scroll place that shows the item from `left` (strip content
// coordinates) `width` wide by the smallest movement: none when it is
// already whole in view; an item wider than the strip shows its start.
export function scrollToShow(scrollLeft, clientWidth, left, width) {
  if (left < scrollLeft || width > clientWidth) return left
  if (left + width > scrollLeft + clientWidth) return left + width - clientWidth
  return scrollLeft
}
