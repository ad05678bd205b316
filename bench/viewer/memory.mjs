// Memory of a browser engine's processes, read from /proc, for the viewer
// benchmarks.
import { readFileSync } from 'node:fs'

// The memory of an engine's processes is counted as if they ran alone on the
// machine: their own pages (anonymous and shared memory, proportional among
// them) are summed, and a mapped file's resident pages (the browser's program
// and libraries) are counted once, as many as the process holding most of them
// has. A plain sum of proportional sizes shrinks whenever another browser on
// the machine shares those files, by a hundred megabytes from run to run.
const fieldBytes = (text, field) => Number(new RegExp(`^${field}:\\s+(\\d+)`, 'm').exec(text)?.[1] ?? 0) * 1024

function readOr(path, fallback) {
  try {
    return readFileSync(path, 'utf8')
  } catch {
    // Gone, or not ours to read.
    return fallback
  }
}

// Proportional sizes cost milliseconds per process to read; the resident
// sizes beside them cost microseconds.
const proportionalOwn = (pid) => {
  const rollup = readOr(`/proc/${pid}/smaps_rollup`, '')
  return fieldBytes(rollup, 'Pss_Anon') + fieldBytes(rollup, 'Pss_Shmem')
}
const residentOwn = (pid) => {
  const status = readOr(`/proc/${pid}/status`, '')
  return fieldBytes(status, 'RssAnon') + fieldBytes(status, 'RssShmem')
}

function fileMemory(pids) {
  const largest = new Map()
  for (const pid of pids) {
    const resident = new Map()
    let file = null
    for (const line of readOr(`/proc/${pid}/smaps`, '').split('\n')) {
      const mapping = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ (\d+)\s*(.*)$/.exec(line)
      if (mapping) file = mapping[1] !== '0' && mapping[2].startsWith('/') ? mapping[2] : null
      else if (file && line.startsWith('Rss:')) resident.set(file, (resident.get(file) ?? 0) + fieldBytes(line, 'Rss'))
    }
    for (const [name, bytes] of resident) largest.set(name, Math.max(largest.get(name) ?? 0, bytes))
  }
  let total = 0
  for (const bytes of largest.values()) total += bytes
  return total
}

// Samples the memory of the processes that `listPids` names every `interval`
// ms and keeps the highest figure since the last `reset`. The costly parts
// are read every `slowInterval` ms: the list of processes, their program
// files, and for each process the difference between its proportional and its
// resident own size, which changes slowly (it is what the process shares);
// in between, each figure is a process's resident own size corrected by that
// difference.
export function memorySampler(listPids, { interval = 100, slowInterval = 1000 } = {}) {
  let pids = []
  let shared = new Map()
  let files = 0
  let slowRead = -Infinity
  let peak = 0
  const sample = () => {
    if (Date.now() - slowRead >= slowInterval) {
      pids = listPids()
      files = fileMemory(pids)
      shared = new Map(pids.map((pid) => [pid, proportionalOwn(pid) - residentOwn(pid)]))
      slowRead = Date.now()
    }
    let total = files
    for (const pid of pids) {
      const own = residentOwn(pid)
      // A process that has ended counts nothing.
      if (own > 0) total += own + shared.get(pid)
    }
    peak = Math.max(peak, total)
    return total
  }
  const timer = setInterval(sample, interval)
  return {
    // One figure now, with everything read afresh.
    now() {
      slowRead = -Infinity
      return sample()
    },
    reset() {
      peak = 0
    },
    peak: () => peak,
    stop: () => clearInterval(timer),
  }
}
