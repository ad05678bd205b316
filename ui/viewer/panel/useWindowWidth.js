// The window's width in CSS pixels (the width that media conditions see),
// followed while the calling component lives.
import { onScopeDispose, ref } from 'vue'

export function useWindowWidth() {
  const width = ref(window.innerWidth)
  const update = () => {
    width.value = window.innerWidth
  }
  window.addEventListener('resize', update)
  onScopeDispose(() => window.removeEventListener('resize', update))
  return width
}
