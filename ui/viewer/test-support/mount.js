// Mounts a component into the test page with reactive props, recording the
// events it emits.
import { createApp, h, nextTick, shallowReactive } from 'vue'

export function mount(component, initialProps, { width = 900, height = 700 } = {}) {
  const props = shallowReactive({ ...initialProps })
  const events = []
  const element = document.createElement('div')
  element.style.cssText = `width:${width}px;height:${height}px;display:flex;flex-direction:column`
  document.body.append(element)
  let instance = null
  const listeners = new Proxy(
    {},
    {
      get:
        (_, name) =>
        (...args) =>
          events.push([name, ...args]),
    },
  )
  const app = createApp({
    render: () =>
      h(component, {
        ...props,
        ref: (value) => {
          instance = value
        },
        ...Object.fromEntries(
          ['onSize', 'onTextReady', 'onError', 'onPosition'].map((name) => [name, listeners[name]]),
        ),
      }),
  })
  app.mount(element)
  return {
    props,
    events,
    element,
    get instance() {
      return instance
    },
    named: (name) => events.filter(([event]) => event === name).map(([, ...args]) => args),
    async unmount() {
      app.unmount()
      element.remove()
      await nextTick()
    },
  }
}
