// The side panel's scrolling element, handed down to the list in its body:
// the thumbnails follow what lies near the panel's visible part.
import { inject, provide, shallowRef } from 'vue'

const panelRootKey = Symbol('page panel root')

export function providePanelRoot(element) {
  provide(panelRootKey, element)
}

// Outside a panel there is no root, and nothing is observed.
export function injectPanelRoot() {
  return inject(panelRootKey, shallowRef(null))
}
