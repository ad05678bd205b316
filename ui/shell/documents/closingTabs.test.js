// Closing tabs in the real App inside the desktop program, with the host's
// side played from memory: every document that was read lets go of what it
// held — its pages' canvases, its pdf.js worker and its registration in the
// host. Then the page asks to be started afresh.
import { desktopHost, hostEvent } from '../test-support/desktopHost.js'
import { createApp } from 'vue'
import { afterEach, beforeEach, expect, it } from 'vitest'
import { makePdf } from '../../viewer/test-support/makePdf.js'
import App from '../App.vue'

const poll = (read) => expect.poll(read, { timeout: 15000 })

// Every worker the page starts from here on, and whether it was ended.
const workers = []
const RealWorker = window.Worker
class CountedWorker extends RealWorker {
  constructor(...args) {
    super(...args)
    this.ended = false
    workers.push(this)
  }
  terminate() {
    this.ended = true
    super.terminate()
  }
}

let app
let root
let host
beforeEach(() => {
  localStorage.clear()
  window.Worker = CountedWorker
  host = desktopHost({
    '/d/a.pdf': makePdf({ pages: 6 }),
    '/d/b.pdf': makePdf({ pages: 4, size: [400, 400] }),
  })
  root = document.createElement('div')
  root.style.cssText = 'width:1000px;height:700px;display:flex'
  document.body.append(root)
  app = createApp(App)
  app.mount(root)
})
afterEach(() => {
  app.unmount()
  root.remove()
  window.Worker = RealWorker
})

const tabNames = () => [...root.querySelectorAll('[role="tab"]')].map((tab) => tab.textContent.trim())
const drawnCanvases = () => [...root.querySelectorAll('.pdf-page canvas')].filter((canvas) => canvas.width > 0)

it('releases the canvases, ends the workers and closes the registrations of every document read, then asks for a fresh page', async () => {
  const registeredAtRenewal = []
  host.shellAnswers.renew_page = () => registeredAtRenewal.push(host.commands.registered.size) && null
  host.waiting.push('/d/a.pdf', '/d/b.pdf')
  hostEvent('open-files-ready')
  await poll(tabNames).toEqual(['a.pdf', 'b.pdf'])
  const canvases = new Set()
  for (const name of ['a.pdf', 'b.pdf']) {
    ;[...root.querySelectorAll('.tab-select')].find((tab) => tab.textContent.trim() === name).click()
    await poll(() => root.querySelector('.loading-overlay') === null && drawnCanvases().length > 0).toBe(true)
    for (const canvas of drawnCanvases()) canvases.add(canvas)
  }
  expect(host.commands.registered.size).toBe(2)
  expect(workers.length).toBeGreaterThan(0)

  while (root.querySelector('.tab-close')) {
    const count = tabNames().length
    root.querySelector('.tab-close').click()
    await poll(() => tabNames().length).toBe(count - 1)
  }
  await poll(() => host.commands.registered.size).toBe(0)
  await poll(() => workers.every((worker) => worker.ended)).toBe(true)
  expect([...canvases].map((canvas) => [canvas.width, canvas.height])).toEqual([...canvases].map(() => [0, 0]))
  await poll(() => registeredAtRenewal).toEqual([0])
})
