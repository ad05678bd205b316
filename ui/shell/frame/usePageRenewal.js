// The engine's process keeps much of the memory that documents took after
// they have closed: its allocators hold on to what was freed. Only a new
// process gives it back. So once every tab has closed and the shell has
// rested a moment with nothing under way, the page saves its state and asks
// the host to start it afresh; the user sees the same home screen. A page
// that has never held a document has nothing to give back, so a renewed
// page is not renewed again until it has held one.
import { onScopeDispose, watch } from 'vue'
import { inHost, renewPage } from '../../common/bridge.js'

// How long the home screen rests, with no input, before the page is renewed:
// the swap would swallow a click or key that lands while it runs.
export const RENEW_AFTER_MS = 1500
const INPUT = ['pointerdown', 'pointermove', 'keydown', 'wheel']

// `holding()`: whether any tab is open; `quiet()`: whether nothing is under
// way that a new page would lose (a dialog, a message, an open, a job);
// `flush()`: saves the page's state.
export function usePageRenewal({ holding, quiet, flush }) {
  let listening = false
  let held = false
  let asked = false
  let timer = 0

  const due = () => listening && held && !asked && !holding() && quiet()
  function wait() {
    clearTimeout(timer)
    timer = due() ? setTimeout(renew, RENEW_AFTER_MS) : 0
  }
  function renew() {
    timer = 0
    if (!due()) return
    asked = true
    flush()
    renewPage().catch(() => (asked = false))
  }
  const onInput = () => timer && wait()

  watch([holding, quiet], ([isHolding]) => {
    if (isHolding) held = true
    wait()
  })

  function listen() {
    if (!inHost) return
    listening = true
    held ||= holding()
    for (const type of INPUT) document.addEventListener(type, onInput, { capture: true, passive: true })
    wait()
  }

  function stop() {
    listening = false
    wait()
    for (const type of INPUT) document.removeEventListener(type, onInput, { capture: true })
  }
  onScopeDispose(stop)

  return { listen, stop }
}
