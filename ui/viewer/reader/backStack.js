// The back stack's one rule: places to go back to, newest last, at most 32.

const BACK_LIMIT = 32

// The stack after `position` has been put on it; the oldest entry beyond the
// limit is dropped.
export function withBackEntry(back, position) {
  const next = [...back, position]
  return next.length > BACK_LIMIT ? next.slice(next.length - BACK_LIMIT) : next
}
