// The page's tooltips, for every element with a `title`. The engine's own
// tooltip stays on screen after its control is pressed, until the pointer
// leaves; this one goes with the press, a key or the wheel, and comes back
// only when the pointer comes to a control again. While the pointer is over
// an element its title is held here, so the engine never sees it; it is put
// back when the pointer leaves, so that the element keeps it otherwise.

// The pointer rests this long before the tooltip shows, as the engine's.
export const SHOW_DELAY = 500
// Between the control and its tooltip, and from the window's edges.
const GAP = 6

// Where the tooltip of `size` ({ width, height }) stands for a control at
// `anchor` (a rectangle on screen) in a window of `view` ({ width, height }):
// centred below the control, above it when there is no room below, and
// inside the window.
export function tooltipPlace(anchor, size, view) {
  const centred = anchor.left + anchor.width / 2 - size.width / 2
  const left = Math.min(Math.max(centred, GAP), Math.max(GAP, view.width - size.width - GAP))
  const below = anchor.bottom + GAP
  const top = below + size.height <= view.height - GAP ? below : Math.max(GAP, anchor.top - GAP - size.height)
  return { left, top }
}

// Starts the tooltips on `root` (the document); returns what ends them.
export function installTooltips(root = document) {
  const tip = root.createElement('div')
  tip.className = 'page-tooltip'
  tip.setAttribute('role', 'tooltip')
  // A pop-over stands above everything, open modal dialogs included.
  tip.popover = 'manual'
  root.body.append(tip)

  // The element under the pointer whose title is held, and that title.
  let owner = null
  let text = ''
  let timer = 0
  // Titles that change while held (a zoom value, say) are held again.
  const titleWatch = new MutationObserver(() => {
    if (!owner?.hasAttribute('title')) return
    text = owner.getAttribute('title')
    owner.removeAttribute('title')
    if (tip.matches(':popover-open')) tip.textContent = text
  })

  function hide() {
    clearTimeout(timer)
    if (tip.matches(':popover-open')) tip.hidePopover()
  }

  function show() {
    if (!owner?.isConnected || !text) return
    tip.textContent = text
    tip.showPopover()
    const view = root.documentElement
    const { left, top } = tooltipPlace(
      owner.getBoundingClientRect(),
      { width: tip.offsetWidth, height: tip.offsetHeight },
      { width: view.clientWidth, height: view.clientHeight },
    )
    tip.style.left = `${left}px`
    tip.style.top = `${top}px`
  }

  function release() {
    hide()
    titleWatch.disconnect()
    if (owner?.isConnected && !owner.hasAttribute('title')) owner.setAttribute('title', text)
    owner = null
    text = ''
  }

  function onPointerOver(event) {
    // Inside the element held, its title is gone: it is still the one.
    const element = owner?.contains(event.target) ? owner : event.target.closest?.('[title]')
    if (element === owner) return
    release()
    if (!element?.getAttribute('title')) return
    owner = element
    text = element.getAttribute('title')
    element.removeAttribute('title')
    titleWatch.observe(element, { attributes: true, attributeFilter: ['title'] })
    timer = setTimeout(show, SHOW_DELAY)
  }

  function onPointerOut(event) {
    if (owner && !owner.contains(event.relatedTarget)) release()
  }

  const listeners = [
    ['pointerover', onPointerOver],
    ['pointerout', onPointerOut],
    // A press, a key or the wheel ends the tooltip until the pointer comes
    // to a control again.
    ['pointerdown', hide],
    ['keydown', hide],
    ['wheel', hide],
  ]
  for (const [type, listener] of listeners) root.addEventListener(type, listener, { capture: true, passive: true })

  return () => {
    for (const [type, listener] of listeners) root.removeEventListener(type, listener, { capture: true })
    release()
    tip.remove()
  }
}
