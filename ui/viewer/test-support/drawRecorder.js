// Records every page drawing that pdf.js starts for a document's pages, in
// order: its page, its canvas, when it started (`at`) and how it ended ('done', or the error; null
// while it runs). `onStart(draw)` is told as each one starts. `stop()` puts
// pdf.js's own drawing back.
import { vi } from 'vitest'

export async function recordDraws(pdf, { onStart = () => {} } = {}) {
  const proto = Object.getPrototypeOf(await pdf.getPage(1))
  const render = proto.render
  const draws = []
  const spy = vi.spyOn(proto, 'render').mockImplementation(function (parameters) {
    const task = render.call(this, parameters)
    const draw = { page: this.pageNumber, canvas: parameters.canvas, at: performance.now(), end: null }
    task.promise.then(
      () => (draw.end = 'done'),
      (error) => (draw.end = error),
    )
    draws.push(draw)
    onStart(draw)
    return task
  })
  return {
    draws,
    of: (page) => draws.filter((draw) => draw.page === page),
    stop: () => spy.mockRestore(),
  }
}
