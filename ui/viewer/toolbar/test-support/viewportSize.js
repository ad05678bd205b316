// Resizes the test page's frame and resolves once the page has seen the new
// size (its resize event), so that media conditions and styles answer for it.
import { page } from 'vitest/browser'

export async function resizeViewport(width, height) {
  if (window.innerWidth === width && window.innerHeight === height) return
  const resized = new Promise((resolve) => {
    window.addEventListener('resize', function seen() {
      if (window.innerWidth !== width || window.innerHeight !== height) return
      window.removeEventListener('resize', seen)
      resolve()
    })
  })
  await page.viewport(width, height)
  await resized
}
