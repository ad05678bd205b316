// What is to be brought into view once it is drawn: the active search match.
// A jump to a hit goes to the hit's page at once; the match itself exists only
// when that page's text layer has been built, so the reveal waits for it.
// Revealing moves the viewport by the least that shows the whole match.
export function usePendingReveal(dom) {
  let matchPending = false

  // true: the active match is to be revealed; false: a pending match reveal is dropped.
  function setMatchReveal(on) {
    matchPending = on
  }

  function clearReveal() {
    matchPending = false
  }

  // Run after a jump and after every text layer built; a match not drawn
  // yet stays pending.
  function revealPending() {
    if (!matchPending) return
    const target = dom.viewport.value?.querySelector('mark.active-match')
    if (!target) return
    target.scrollIntoView({ block: 'nearest', inline: 'nearest' })
    matchPending = false
  }

  return { setMatchReveal, clearReveal, revealPending }
}
