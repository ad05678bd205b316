// The side panel's list: the buttons of the toolbar, the status bar and the
// search bar toggle theirs, the panel's switch row selects. Opening, closing
// or switching the panel changes the viewport's width and what is to be
// observed, so the observers are rebuilt and the fit made again.
import { watch } from 'vue'
import { nextPanel, PANEL_CLOSED } from '../panel/panelRules.js'

// `observePages()`: rebuilds the observers once the view has been updated;
// `refit()`: applies the fit again if one is set.
export function useSidePanel(state, { observePages, refit }) {
  const { panel } = state

  const toggle = (list) => {
    panel.value = nextPanel(panel.value, { toggle: list })
  }
  const select = (list) => {
    panel.value = nextPanel(panel.value, { select: list })
  }
  // Closes the panel only if it shows `list`.
  const closeIfShown = (list) => {
    if (panel.value === list) panel.value = PANEL_CLOSED
  }

  watch(panel, async () => {
    await observePages()
    if (state.ready && !state.ended) refit()
  })

  return { toggle, select, closeIfShown }
}
