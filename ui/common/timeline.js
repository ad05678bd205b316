// Moments of the page's start, written to the browser's performance timeline
// where a profiler or the start-up benchmark reads them: each is marked once
// per page load, so that the timeline does not grow while the user reads.
export function markOnce(name) {
  if (typeof performance === 'undefined' || performance.getEntriesByName(name, 'mark').length > 0) return
  performance.mark(name)
}
