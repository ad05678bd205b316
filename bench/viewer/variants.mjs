// The program's variants that a benchmark runs beside it, in the same turns:
// VEXA_BENCH_PROGRAM_ENV lists them, separated by ";", each a set of
// environment variables for the program alone, separated by ","
// ("WEBKIT_SKIA_GPU_PAINTING_THREADS=0;WEBKIT_SKIA_ENABLE_CPU_RENDERING=1"
// runs two). Peers run in the benchmark's own environment, untouched.

// Each variant as { label, env }; none when the list is empty or unset.
export function programVariants(list = process.env.VEXA_BENCH_PROGRAM_ENV ?? '') {
  return list
    .split(';')
    .map((variant) => variant.trim())
    .filter(Boolean)
    .map((variant) => {
      const env = {}
      for (const setting of variant.split(',')) {
        const equals = setting.indexOf('=')
        if (equals < 1) throw new Error(`VEXA_BENCH_PROGRAM_ENV: "${setting}" is not NAME=value`)
        env[setting.slice(0, equals).trim()] = setting.slice(equals + 1).trim()
      }
      return { label: variant, env }
    })
}
