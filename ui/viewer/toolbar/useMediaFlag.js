// A media condition as a live flag: read when it is made, followed until the
// component (or effect scope) that made it goes away.
import { onScopeDispose, readonly, ref } from 'vue'

// The reader's toolbar folds its layout, rotation and theme controls into
// the view menu in windows this narrow.
export const COMPACT_QUERY = '(max-width: 1100px)'

export function useMediaFlag(query) {
  const list = window.matchMedia(query)
  const flag = ref(list.matches)
  const follow = (event) => {
    flag.value = event.matches
  }
  list.addEventListener('change', follow)
  onScopeDispose(() => list.removeEventListener('change', follow))
  return readonly(flag)
}

export const useCompactFlag = () => useMediaFlag(COMPACT_QUERY)
