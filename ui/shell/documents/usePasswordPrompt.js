// The password prompt as the loader asks for it: `request(retry)` shows the
// modal and answers with the entered text, or refuses when cancelled.
import { ref } from 'vue'

export function usePasswordPrompt() {
  const shown = ref(false)
  const retry = ref(false)
  const text = ref('')
  let pending = null

  function request(isRetry) {
    pending?.reject(new Error('password prompt replaced'))
    text.value = ''
    retry.value = Boolean(isRetry)
    shown.value = true
    return new Promise((resolve, reject) => {
      pending = { resolve, reject }
    })
  }

  function finish(answer) {
    if (!pending) return
    const { resolve, reject } = pending
    pending = null
    shown.value = false
    const entered = text.value
    text.value = ''
    if (answer) resolve(entered)
    else reject(new Error('password prompt cancelled'))
  }

  return { shown, retry, text, request, submit: () => finish(true), cancel: () => finish(false) }
}
