// Updating from a package on disk, for the settings dialog: first the chosen
// manifest is read and verified, then its installer is started on request.
// Every outcome becomes the dialog's feedback line.
import { ref } from 'vue'
import { errorText, inHost, invoke, openDialog } from '../../common/bridge.js'
import { textPair } from '../../common/i18n.js'
import { desktopOnly } from './updates.js'

const manifestFilters = [{ name: 'Vexa PDF update', extensions: ['json'] }]

// `feedback`: the dialog's feedback (a host text or a text pair).
// `beforeInstall`: runs just before the installer is started.
export function useLocalUpdate({ feedback, beforeInstall }) {
  const busy = ref(false)
  const path = ref('')
  const offered = ref('')

  async function run(work) {
    if (!inHost) {
      feedback.value = desktopOnly
      return
    }
    if (busy.value) return
    busy.value = true
    feedback.value = ''
    try {
      await work()
    } catch (error) {
      feedback.value = errorText(error)
    } finally {
      busy.value = false
    }
  }

  const check = () =>
    run(async () => {
      path.value = ''
      offered.value = ''
      const chosen = await openDialog({ multiple: false, filters: manifestFilters })
      if (!chosen) return
      path.value = chosen
      offered.value = await invoke('local_update', { path: chosen, install: false })
      feedback.value = offered.value
        ? textPair(`可更新至 ${offered.value}`, `Available version ${offered.value}`)
        : textPair('此更新包没有更新的版本。', 'This package contains no newer version.')
    })

  const install = () =>
    run(async () => {
      beforeInstall()
      await invoke('local_update', { path: path.value, install: true })
      offered.value = ''
      feedback.value = textPair('安装程序已启动。', 'Installer started.')
    })

  return { busy, offered, check, install }
}
