// A browser engine's processes and the processor time they have used, read
// from /proc, for the viewer benchmarks.
import { readdirSync, readFileSync } from 'node:fs'

// The kernel counts processor time in ticks of 1/100 s (USER_HZ on Linux).
const TICKS_PER_SECOND = 100

// The fields of /proc/PID/stat after the command name, which may hold blanks.
function statFields(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8')
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ')
}

function childrenByParent() {
  const children = new Map()
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const parent = Number(statFields(entry)[1])
      if (!children.has(parent)) children.set(parent, [])
      children.get(parent).push(Number(entry))
    } catch {
      // The process ended while being listed.
    }
  }
  return children
}

function commandName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim()
  } catch {
    return ''
  }
}

// The processes below `root`, however deep, whose command name `isEngine`
// accepts.
export function engineProcesses(root, isEngine) {
  const children = childrenByParent()
  const found = []
  const pending = [root]
  while (pending.length) {
    const pid = pending.pop()
    for (const child of children.get(pid) ?? []) {
      if (isEngine(commandName(child))) found.push(child)
      pending.push(child)
    }
  }
  return found
}

// Seconds of processor time that the processes have used so far, all their
// threads, user and system; a process that has ended counts nothing.
export function processorSeconds(pids) {
  let ticks = 0
  for (const pid of pids) {
    try {
      const fields = statFields(pid)
      ticks += Number(fields[11]) + Number(fields[12])
    } catch {
      // Gone.
    }
  }
  return ticks / TICKS_PER_SECOND
}

// Resolves once the processes have used less than `share` of one processor
// over the last `windowMs`, or once `capMs` have passed, with the time waited
// and whether they were quiet by then. The processor time is read every
// `stepMs`; the kernel counts it in ticks, so the window holds enough of them
// for the share to mean something (1 s at 5 % is 5 ticks).
export async function quietProcesses(pids, { share, windowMs, capMs, stepMs = 100 }) {
  const started = performance.now()
  const samples = [{ at: started, seconds: processorSeconds(pids) }]
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, stepMs))
    const now = { at: performance.now(), seconds: processorSeconds(pids) }
    samples.push(now)
    while (samples.length > 1 && now.at - samples[1].at >= windowMs) samples.shift()
    const oldest = samples[0]
    const span = now.at - oldest.at
    if (span >= windowMs && (1000 * (now.seconds - oldest.seconds)) / span < share)
      return { waitedMs: now.at - started, quiet: true }
    if (now.at - started >= capMs) return { waitedMs: now.at - started, quiet: false }
  }
}
