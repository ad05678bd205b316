// F11 toggles the window's full screen; Escape leaves it once nothing else
// on screen takes that Escape (a dialog, a menu, the search bar, the toast),
// so that the key first closes what the user sees.
import { ref } from 'vue'
import { onFullScreenChange, setFullScreen } from '../../common/bridge.js'

const escapeTakers = [
  'dialog[open]',
  '.page-menu',
  '.view-menu-toggle[aria-expanded="true"]',
  '.search-bar',
  '[role="alert"]',
].join(', ')

const plainKey = (event, key) =>
  event.key === key && !event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey

export function useFullScreen() {
  const full = ref(false)
  let escapeTaken = false
  let unlisten = () => {}

  // Before any other listener, so that what Escape closes still shows.
  function onKeydownFirst(event) {
    if (plainKey(event, 'Escape')) escapeTaken = document.querySelector(escapeTakers) !== null
  }

  // After the others: a shortcut that took the key has prevented its default.
  function onKeydownLast(event) {
    if (event.defaultPrevented || event.isComposing) return
    if (plainKey(event, 'F11')) {
      event.preventDefault()
      setFullScreen(!full.value).catch(() => {})
    } else if (plainKey(event, 'Escape') && full.value && !escapeTaken) {
      setFullScreen(false).catch(() => {})
    }
  }

  function listen() {
    unlisten = onFullScreenChange((value) => (full.value = value))
    window.addEventListener('keydown', onKeydownFirst, true)
    window.addEventListener('keydown', onKeydownLast)
  }

  function stop() {
    unlisten()
    window.removeEventListener('keydown', onKeydownFirst, true)
    window.removeEventListener('keydown', onKeydownLast)
  }

  return { full, listen, stop }
}
