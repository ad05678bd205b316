// After a layout, theme or zoom chosen with the pointer, the focus goes back
// to the pages, so that the reading keys go on at once; a list left focused
// would take them for itself. A choice made from the keyboard keeps the focus
// where it is, so that the lists and buttons stay usable by keys alone.

// `target`: a ref to the element that takes the focus back.
export function useFocusReturn(target) {
  // Which kind of input came last: a list chosen from its own pop-up shows
  // the page nothing between the press that opened it and its change.
  let byPointer = false
  const onPointer = () => (byPointer = true)
  const onKey = () => (byPointer = false)

  // `actions`: name → what it does; the same names, each also returning the
  // focus when the pointer chose.
  function returning(actions) {
    return Object.fromEntries(
      Object.entries(actions).map(([name, run]) => [
        name,
        (...args) => {
          run(...args)
          if (byPointer) target.value?.focus({ preventScroll: true })
        },
      ]),
    )
  }

  return {
    returning,
    listen() {
      document.addEventListener('pointerdown', onPointer, true)
      document.addEventListener('keydown', onKey, true)
    },
    stop() {
      document.removeEventListener('pointerdown', onPointer, true)
      document.removeEventListener('keydown', onKey, true)
    },
  }
}
