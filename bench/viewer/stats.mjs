// Figures the viewer benchmarks print over their runs.

// The middle value; between the two middle ones for an even count.
export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

// The median of `values` with their range, each written by `format`.
export const spread = (values, format) =>
  `${format(median(values))} (${format(Math.min(...values))} to ${format(Math.max(...values))})`

// Memory in whole MiB, and a ratio.
export const mib = (bytes) => `${Math.round(bytes / 1048576)} MiB`
export const times = (value) => `${value.toFixed(2)}x`

// Measures each program in turn, `runs` times over, so that a change in the
// machine's load falls on all of them alike; prints each result as
// `describe` writes it, and gives them back by program label.
export async function alternatingRuns(programs, runs, measure, describe) {
  const results = Object.fromEntries(programs.map((program) => [program.label, []]))
  for (let run = 0; run < runs; run += 1) {
    for (const program of programs) {
      const result = await measure(program)
      results[program.label].push(result)
      console.log(`run ${run + 1}, ${program.label}: ${describe(result)}`)
    }
  }
  return results
}
