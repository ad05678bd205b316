// The page-wide software update state: when to look for a new release, the
// online install flow and what the host reports of it. The work itself is the
// host's (`check_online_update`, `install_online_update`); the app shell runs
// the schedule and shows the update notice, the settings dialog the controls.
import { computed, ref, shallowRef, watch } from 'vue'
import { version as runningVersion } from '../../../package.json'
import { errorText, inHost, invoke, listen } from '../../common/bridge.js'
import { language } from '../../common/i18n.js'
import { readStored, storageKeys, writeStored } from '../../common/persisted.js'
import {
  decodeUpdateRecord,
  encodeUpdateRecord,
  shouldCheckAutomatically,
  updateStatusLine,
  versionOrNone,
} from './updateRules.js'

export { runningVersion }

const FIRST_CHECK_MS = 2000
const CHECK_EVERY_MS = 60000
// Held like the host's own failures: in Chinese, translated when shown.
export const desktopOnly = '请在 Windows 桌面版使用此功能。'

export function createUpdates() {
  const stored = decodeUpdateRecord(readStored(storageKeys.softwareUpdates), runningVersion)
  const period = ref(stored.period)
  const lastSuccess = ref(stored.lastSuccess)
  const lastAttempt = ref(stored.lastAttempt)
  const available = ref(stored.available)
  // idle, checking, available, current, downloading, installing or error.
  const status = ref(available.value ? 'available' : 'idle')
  const failure = ref('')
  const installRunning = ref(false)
  const progress = shallowRef({ received: 0, total: null })
  const statusLine = computed(() =>
    updateStatusLine(
      {
        status: status.value,
        available: available.value,
        errorText: failure.value,
        progress: progress.value,
      },
      language.value,
    ),
  )
  let runningCheck = null

  function save() {
    const record = {
      period: period.value,
      lastSuccess: lastSuccess.value,
      lastAttempt: lastAttempt.value,
      available: available.value,
    }
    try {
      writeStored(storageKeys.softwareUpdates, encodeUpdateRecord(record, runningVersion))
    } catch {
      // Only the timing of the next automatic check is lost.
    }
  }

  function fail(error) {
    failure.value = errorText(error)
    status.value = 'error'
  }

  // Resolves with the newer version, or null. A second caller joins the
  // check that is running.
  function checkNow() {
    if (runningCheck) return runningCheck
    lastAttempt.value = Date.now()
    save()
    status.value = 'checking'
    failure.value = ''
    runningCheck = (async () => {
      try {
        const found = versionOrNone(await invoke('check_online_update'))
        lastSuccess.value = Date.now()
        available.value = found
        status.value = found ? 'available' : 'current'
        save()
        return found
      } catch (error) {
        fail(error)
        throw error
      } finally {
        runningCheck = null
      }
    })()
    return runningCheck
  }

  function checkAutomatically() {
    if (!inHost || installRunning.value || runningCheck) return
    const times = { period: period.value, lastSuccess: lastSuccess.value, lastAttempt: lastAttempt.value }
    if (!shouldCheckAutomatically(times, Date.now())) return
    // The status line shows the failure; the attempt time holds off the next.
    checkNow().catch(() => {})
  }

  function onVisibilityChange() {
    if (document.visibilityState === 'visible') checkAutomatically()
  }

  // Returns the function that stops the schedule again.
  function startSchedule() {
    if (!inHost) return () => {}
    const first = setTimeout(checkAutomatically, FIRST_CHECK_MS)
    const every = setInterval(checkAutomatically, CHECK_EVERY_MS)
    const stopPeriodWatch = watch(period, () => {
      save()
      checkAutomatically()
    })
    const stopProgress = listen('online-update-progress', ({ payload }) => {
      progress.value = { received: payload.received, total: payload.total ?? null }
    })
    window.addEventListener('online', checkAutomatically)
    window.addEventListener('focus', checkAutomatically)
    document.addEventListener('visibilitychange', onVisibilityChange)
    return () => {
      clearTimeout(first)
      clearInterval(every)
      stopPeriodWatch()
      stopProgress()
      window.removeEventListener('online', checkAutomatically)
      window.removeEventListener('focus', checkAutomatically)
      document.removeEventListener('visibilitychange', onVisibilityChange)
    }
  }

  // "Check and update now": always asks the feed, whatever the schedule says,
  // and installs only what it finds. `beforeInstall` runs just before the
  // host may start an installer and end the program.
  async function install(beforeInstall) {
    if (installRunning.value) return
    if (!inHost) return fail(desktopOnly)
    installRunning.value = true
    try {
      if (!(await checkNow())) return
      beforeInstall()
      progress.value = { received: 0, total: null }
      status.value = 'downloading'
      if (await invoke('install_online_update')) {
        status.value = 'installing'
      } else {
        available.value = null
        status.value = 'current'
        save()
      }
    } catch (error) {
      fail(error)
    } finally {
      installRunning.value = false
    }
  }

  return {
    period,
    lastSuccess,
    lastAttempt,
    available,
    status,
    failure,
    installRunning,
    progress,
    statusLine,
    checkNow,
    startSchedule,
    install,
  }
}

export const updates = createUpdates()
