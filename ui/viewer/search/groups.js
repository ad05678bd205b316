// The results list shows the hits thirty at a time.
export const GROUP_SIZE = 30

export const groupOf = (hitIndex) => Math.floor(hitIndex / GROUP_SIZE)

// Indices [first, end) of the hits in `group`.
export function groupSpan(group, hitCount) {
  const first = group * GROUP_SIZE
  return [Math.min(first, hitCount), Math.min(first + GROUP_SIZE, hitCount)]
}

export const hasPreviousGroup = (group) => group > 0
export const hasNextGroup = (group, hitCount) => (group + 1) * GROUP_SIZE < hitCount
