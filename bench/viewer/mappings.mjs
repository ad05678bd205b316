// What a process's resident memory is made of, by the allocator or file that
// holds each mapping of /proc/PID/smaps, for telling which one keeps what the
// program has given up. Told apart by their shapes on Linux:
// - glibc's heaps: the main one, "[heap]", and each further arena's, a
//   reservation of 64 MiB that starts on a multiple of 64 MiB, mapped without
//   reserve (VmFlags "nr"), readable and writable from its start and not
//   accessible after;
// - WebKit's own heaps (libpas, under fastMalloc and JavaScriptCore's
//   objects and arrays): the other anonymous mappings without reserve, among
//   them the pages it has handed back (VmFlags "dd");
// - other anonymous memory: glibc's blocks above its mapping threshold (the
//   painted tiles and canvases among them) and the threads' stacks;
// - files: programs, libraries and fonts, counted by their resident pages;
// - shared memory: memfd, /dev/shm and System V segments, and the GPU's.
import { readFileSync } from 'node:fs'

export const KINDS = ['glibc heaps', 'WebKit heaps', 'other anonymous', 'files', 'shared memory', 'other']

const ARENA_BYTES = 64 * 1024 * 1024
const HEADER = /^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \d+\s*(.*)$/

function parseSmaps(text) {
  const mappings = []
  for (const line of text.split('\n')) {
    const header = HEADER.exec(line)
    if (header) {
      mappings.push({
        start: BigInt(`0x${header[1]}`),
        end: BigInt(`0x${header[2]}`),
        access: header[3],
        name: header[4].trim(),
        resident: 0,
        flags: [],
      })
    } else if (mappings.length && line.startsWith('Rss:')) {
      mappings.at(-1).resident = Number(/(\d+)/.exec(line)[1]) * 1024
    } else if (mappings.length && line.startsWith('VmFlags:')) {
      mappings.at(-1).flags = line.slice('VmFlags:'.length).trim().split(/\s+/)
    }
  }
  return mappings
}

const anonymous = (mapping) => mapping.name === ''
const unreserved = (mapping) => mapping.flags.includes('nr')
const handedBack = (mapping) => mapping.flags.includes('dd')

// Indexes of the mappings that make up glibc's arena heaps: from a mapping
// that starts a 64 MiB reservation, readable and writable parts, then parts
// without access, end to end up to the reservation's end.
function arenaHeaps(mappings) {
  const found = new Set()
  mappings.forEach((first, index) => {
    if (!anonymous(first) || !unreserved(first) || handedBack(first)) return
    if (first.start % BigInt(ARENA_BYTES) !== 0n || !first.access.startsWith('rw')) return
    const end = first.start + BigInt(ARENA_BYTES)
    const parts = [index]
    let reachedEnd = first.end === end
    let closed = false
    for (let next = index + 1; !reachedEnd && next < mappings.length; next += 1) {
      const part = mappings[next]
      const previous = mappings[next - 1]
      const noAccess = part.access.startsWith('---')
      if (part.start !== previous.end || !anonymous(part) || !unreserved(part) || handedBack(part)) return
      if (closed && !noAccess) return
      closed ||= noAccess
      parts.push(next)
      reachedEnd = part.end === end
    }
    if (reachedEnd) for (const part of parts) found.add(part)
  })
  return found
}

function kindOf(mapping) {
  const { name } = mapping
  if (name === '[heap]') return 'glibc heaps'
  if (name.startsWith('/memfd:') || name.startsWith('/dev/') || name.startsWith('/SYSV')) return 'shared memory'
  if (name.startsWith('/')) return 'files'
  if (!anonymous(mapping)) return 'other'
  return unreserved(mapping) ? 'WebKit heaps' : 'other anonymous'
}

// Resident bytes of one process's mappings, by kind (every one of KINDS).
export function residentByKind(smapsText) {
  const mappings = parseSmaps(smapsText)
  const arenas = arenaHeaps(mappings)
  const bytes = Object.fromEntries(KINDS.map((kind) => [kind, 0]))
  mappings.forEach((mapping, index) => {
    bytes[arenas.has(index) ? 'glibc heaps' : kindOf(mapping)] += mapping.resident
  })
  return bytes
}

// The same, summed over processes; one that has ended counts nothing.
export function residentByKindOf(pids) {
  const total = Object.fromEntries(KINDS.map((kind) => [kind, 0]))
  for (const pid of pids) {
    let text
    try {
      text = readFileSync(`/proc/${pid}/smaps`, 'utf8')
    } catch {
      continue
    }
    for (const [kind, bytes] of Object.entries(residentByKind(text))) total[kind] += bytes
  }
  return total
}
