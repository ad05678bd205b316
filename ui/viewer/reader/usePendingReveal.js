// What is to be brought into view once it is drawn: the active search match,
// or the first rectangle of a personal mark. A jump goes to the page at once;
// the match exists only when that page's text layer has been built, and a
// mark's rectangles only once its page has been drawn, so the reveal waits
// for them. There is one pending reveal at a time: a new one takes the place
// of the old. Revealing moves the viewport by the least that shows the target.
const MATCH = Object.freeze({ match: true })

export function usePendingReveal(dom) {
  // null, MATCH, or { mark: id, page }.
  let pending = null

  // true: the active match is to be revealed; false: a pending match reveal is dropped.
  function setMatchReveal(on) {
    if (on) pending = MATCH
    else if (pending === MATCH) pending = null
  }

  // A mark's id and the page its first rectangle lies on: that rectangle is
  // to be revealed. null: nothing is pending.
  function setMarkReveal(id, page) {
    pending = id === null || id === undefined ? null : { mark: String(id), page }
  }

  function clearReveal() {
    pending = null
  }

  // The element to show, or null while it is not drawn. A mark's rectangles
  // on other pages may be drawn before those of its own page; only its page
  // holds the first.
  function target() {
    if (pending === MATCH) return dom.viewport.value?.querySelector('mark.active-match') ?? null
    const box = dom.boxOf(pending.page)
    return box?.querySelector(`.personal-overlay i[data-mark-id="${CSS.escape(pending.mark)}"]`) ?? null
  }

  // Run after a jump and after every text layer built; a target not drawn
  // yet stays pending.
  function revealPending() {
    if (!pending) return
    const element = target()
    if (!element) return
    element.scrollIntoView({ block: 'nearest', inline: 'nearest' })
    pending = null
  }

  return { setMatchReveal, setMarkReveal, clearReveal, revealPending }
}
