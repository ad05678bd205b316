// The part of a reader that the side panel needs around it in tests: the
// reader's root with its theme class, a body row of a given height, and the
// panel with one list in its body.
import { defineComponent, h } from 'vue'
import PagePanel from '../PagePanel.vue'

export const PanelHarness = defineComponent({
  props: {
    theme: { type: String, default: 'white' },
    height: { type: Number, default: 600 },
    // PagePanel's props and listeners.
    panel: { type: Object, required: true },
    // Renders the panel's body.
    body: { type: Function, default: null },
  },
  setup(props) {
    return () =>
      h(
        'section',
        { class: ['reader', `theme-${props.theme}`], style: { display: 'flex', height: `${props.height}px` } },
        [h(PagePanel, props.panel, props.body ? { default: props.body } : undefined)],
      )
  },
})
