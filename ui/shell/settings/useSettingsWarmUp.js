// The settings dialog's first showing costs what no later one does: its code
// runs for the first time, the bold weight of the Chinese face and the form
// controls are laid out for the first time, the locale's date format is
// loaded. The page pays that once, unseen, a moment after its start, so that
// the user's first open is as quick as every later one.
import { onScopeDispose, ref, watch } from 'vue'

// After the start's own work (the first page, the pages near it, the outline).
export const WARM_UP_DELAY_MS = 1500

// `started()`: whether the page's start has ended; `settingsOpen`: the real
// dialog, whose opening makes the warm-up needless.
export function useSettingsWarmUp({ started, settingsOpen }) {
  const pending = ref(false)
  let done = false
  let timer = 0

  function finish() {
    done = true
    pending.value = false
    clearTimeout(timer)
  }

  watch(
    started,
    (now) => {
      if (now && !done && !timer) timer = setTimeout(() => (pending.value = !done), WARM_UP_DELAY_MS)
    },
    { immediate: true },
  )
  watch(settingsOpen, (open) => open && finish())
  onScopeDispose(() => clearTimeout(timer))

  return { pending, finish }
}
