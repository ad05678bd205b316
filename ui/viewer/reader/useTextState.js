// Whether each page's text layer holds text, as far as known: learnt from the
// page surfaces when their text layers are built and from the search as it
// reads the pages; the status bar tells it for the current page.
import { computed, shallowReactive } from 'vue'

export function useTextState(state) {
  // Page number → true or false; pages not in it are unknown.
  const texts = shallowReactive(new Map())

  function record(page, hasText) {
    if (texts.get(page) !== hasText) texts.set(page, hasText)
  }

  // true, false, or undefined while unknown.
  const currentHasText = computed(() => texts.get(state.current.value))

  return { record, currentHasText }
}
