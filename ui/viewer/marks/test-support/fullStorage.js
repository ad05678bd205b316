// Fills the page's real local storage until not even a short entry fits, so
// that tests meet the browser's own quota error rather than a stand-in.
// `release()` gives the room back.
const FILLER_PREFIX = 'vexa-test-filler/'

export function fillStorage(storage = window.localStorage) {
  const keys = []
  let size = 1 << 20
  while (size >= 1) {
    const key = `${FILLER_PREFIX}${keys.length}`
    try {
      storage.setItem(key, 'x'.repeat(size))
      keys.push(key)
    } catch {
      size = Math.floor(size / 2)
    }
  }
  return {
    release() {
      for (const key of keys) storage.removeItem(key)
    },
  }
}
