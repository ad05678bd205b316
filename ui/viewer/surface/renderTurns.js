// Surfaces take turns to draw. While the user scrolls fast, pages come near the
// view and leave it again within a frame or two; a draw started for each of
// them would have the worker parse and the renderer paint pages that nobody
// sees, and the memory that this churn takes grows with the pages passed. With
// a few turns, a page whose surface ended while it waited is never started, and
// the newest request goes first: it is the page that the user is looking at.

// `take(stale)` resolves with a `release` function once a turn is free, or with
// null when `stale()` says, at the moment of its turn, that the draw is no
// longer wanted. Every turn taken must be released, once. `firstAlone`: the
// first draw has the worker and the page to itself, and the other turns open
// when it is done.
//
// `takeIdle(stale, yieldTurn)` is the same for a draw that nobody waits for
// yet (a page drawn ahead): its turn comes only once the first draw is done and
// no other draw runs or waits, one such draw at a time. It never holds up a
// draw that someone waits for: such a request takes its turn as ever, and
// `yieldTurn()` is called then, for the idle draw to cancel itself and free
// the worker. A newer idle request replaces one still waiting, which gets null.
export function createTurns(limit, { firstAlone = false } = {}) {
  const waiting = []
  let running = 0
  let open = firstAlone ? 1 : limit
  let idleWaiting = null
  let idleRunning = null

  // One release per turn, however often it is called.
  function releaser(onRelease) {
    let released = false
    return () => {
      if (released) return
      released = true
      onRelease()
      next()
    }
  }

  function next() {
    while (running < open && waiting.length) {
      const { stale, resolve } = waiting.pop()
      if (stale()) {
        resolve(null)
        continue
      }
      running += 1
      resolve(
        releaser(() => {
          running -= 1
          open = limit
        }),
      )
    }
    const idle = running === 0 && waiting.length === 0 && open === limit && !idleRunning
    if (!idle || !idleWaiting) return
    const turn = idleWaiting
    idleWaiting = null
    if (turn.stale()) {
      turn.resolve(null)
      return
    }
    idleRunning = turn
    turn.resolve(releaser(() => (idleRunning = null)))
  }

  function take(stale) {
    return new Promise((resolve) => {
      waiting.push({ stale, resolve })
      idleRunning?.yieldTurn()
      next()
    })
  }

  function takeIdle(stale, yieldTurn) {
    idleWaiting?.resolve(null)
    return new Promise((resolve) => {
      idleWaiting = { stale, resolve, yieldTurn }
      next()
    })
  }

  return { take, takeIdle }
}

// As many pages as stand in one view at the usual zooms, drawn at once. The
// first page that the page draws is the one that the user waits for at start.
export const RENDER_TURNS = 2
export const renderTurns = createTurns(RENDER_TURNS, { firstAlone: true })

// A surface made while the view scrolls waits this long before it draws: a
// fast scroll carries a page through the reach of the view in a frame or two,
// and the page is gone again before the wait ends. Pages that the user scrolls
// to, or past slowly, stay longer and are drawn.
export const SCROLL_SETTLE_MS = 150
