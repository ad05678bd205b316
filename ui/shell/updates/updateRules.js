// The rules of the software update state, kept free of timers, storage and
// the host so that each can be checked on its own: the stored record, when an
// automatic check is due, and the texts that show what is happening.
import { hostMessage } from '../texts/hostMessage.js'
import { isRecord, parseStored } from '../../common/persisted.js'

export const DAY_MS = 86_400_000
const MIB = 1_048_576

// The host answers "nothing newer" with null or the empty text.
export function versionOrNone(value) {
  return typeof value === 'string' && value !== '' ? value : null
}

const storedTime = (value) => (Number.isFinite(value) ? value : 0)

function readRecord(text) {
  try {
    const stored = parseStored(text, null)
    return isRecord(stored) ? stored : {}
  } catch {
    return {}
  }
}

// The update state at start. A version found before the program was updated
// says nothing about the program now running, so it is dropped.
export function decodeUpdateRecord(text, runningVersion) {
  const record = readRecord(text)
  return {
    period: record.period === 30 ? 30 : 7,
    lastSuccess: storedTime(record.checkedAt),
    lastAttempt: storedTime(record.attemptedAt),
    available: record.installed === runningVersion ? versionOrNone(record.available) : null,
  }
}

export function encodeUpdateRecord({ period, lastSuccess, lastAttempt, available }, runningVersion) {
  return JSON.stringify({
    installed: runningVersion,
    period,
    checkedAt: lastSuccess,
    attemptedAt: lastAttempt,
    available,
  })
}

// At most one successful check per period, and at most one attempt a day
// against a failing feed. Times after `now` come from a clock that was set
// back and would otherwise hold checks off until the clock catches up.
export function shouldCheckAutomatically({ period, lastSuccess, lastAttempt }, now) {
  const past = (time) => (time > now ? 0 : time)
  const success = past(lastSuccess)
  const attempt = past(lastAttempt)
  if (success !== 0 && now - success < period * DAY_MS) return false
  if (attempt !== 0 && now - attempt < DAY_MS) return false
  return true
}

// Whole percent of the download, or null while the size is unknown.
export function downloadPercent({ received, total }) {
  if (!total) return null
  return Math.min(100, Math.floor((received / total) * 100))
}

// The status line of the settings dialog; empty when there is nothing to say.
export function updateStatusLine({ status, available, errorText, progress }, lang) {
  const text = (chinese, english) => (lang === 'en' ? english : chinese)
  switch (status) {
    case 'checking':
      return text('正在检查正式发布版本…', 'Checking for a published update…')
    case 'current':
      return text('当前已是最新正式版。', 'You have the latest stable version.')
    case 'available':
      return text('发现新版本 ', 'Update available: ') + available
    case 'downloading': {
      const percent = downloadPercent(progress)
      const amount = percent === null ? `${(progress.received / MIB).toFixed(1)} MiB` : `${percent}%`
      return `${text('正在下载并验证更新', 'Downloading and verifying the update')} · ${amount}`
    }
    case 'installing':
      return text('正在安装，阅读器将重新打开。', 'Installing. The reader will reopen.')
    case 'error':
      return hostMessage(errorText, lang)
    default:
      return ''
  }
}

// "1.2.0" is shown as "1.2"; other versions as they are.
export function shownVersion(version) {
  return version.endsWith('.0') ? version.slice(0, -2) : version
}
