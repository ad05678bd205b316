// Going back to where one was: the outline, marks and search put the place
// they leave on the back stack (`pushBack`), and Alt+Left or the status bar
// returns there (`goBack`). The stack outlives the reader in the view memory.
import { shallowRef } from 'vue'
import { withBackEntry } from './backStack.js'

// `place`: the reader's reading place ({ capture, restorePosition });
// `remembered`: the stack a former reader of the document left.
export function useBackStack(state, place, remembered = []) {
  const back = shallowRef([...remembered])

  function pushBack() {
    if (!state.ready) return
    back.value = withBackEntry(back.value, place.capture())
  }

  function goBack() {
    const position = back.value.at(-1)
    if (!position) return
    back.value = back.value.slice(0, -1)
    place.restorePosition(position)
  }

  return { back, pushBack, goBack, canGoBack: () => back.value.length > 0 }
}
