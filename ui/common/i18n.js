// The interface language and the text-pair rule. Created once when the page
// starts; every component reads `language` and re-renders when it changes.
import { ref, watch } from 'vue'
import { defaults, readStored, storageKeys, writeStored } from './persisted.js'

export function decodeLanguage(text) {
  return text === 'en' ? 'en' : defaults.language
}

export const language = ref(decodeLanguage(readStored(storageKeys.language)))

export function localText(chinese, english) {
  return language.value === 'en' ? english : chinese
}

export const productName = () => localText('VexaPDF阅读器', 'Vexa PDF Reader')

watch(
  language,
  (value) => {
    document.documentElement.lang = value === 'en' ? 'en' : 'zh-CN'
    try {
      writeStored(storageKeys.language, value)
    } catch {
      // The language in use stays as chosen; only the next start forgets it.
    }
  },
  { immediate: true, flush: 'sync' },
)

// A message kept as both members, for state that is shown later and must
// follow a change of language while it stands (the toast).
export function textPair(chinese, english) {
  return Object.freeze({ chinese, english })
}
