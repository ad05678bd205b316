// The window's title follows the active tab and the interface language: the
// tab's name and the product's, or the product's alone.
import { watch } from 'vue'
import { setWindowTitle } from '../../common/bridge.js'
import { language, productName } from '../../common/i18n.js'

// `activeName()`: the active tab's name, or nothing.
export function useWindowTitle(activeName) {
  watch(
    [activeName, language],
    ([name]) => {
      setWindowTitle(name ? `${name} · ${productName()}` : productName()).catch(() => {})
    },
    { immediate: true },
  )
}
