// The links on the document's pages: a link to a place in the document goes
// there through the reader's own navigation, keeping the place it leaves for
// going back; a named action pages; a web or mail link goes to the desktop's
// browser or mail program through the host.
import { toRaw } from 'vue'
import { errorText, HostError, openLink } from '../../common/bridge.js'
import { localText } from '../../common/i18n.js'
import { offsetInPage, resolveDestination } from '../destinations.js'
import { namedActionPage } from '../links/linkRules.js'
import { createLinkService } from '../links/linkService.js'

// `reader`: { place, backStack, reportError } of the reader.
export function useDocumentLinks(state, { place, backStack, reportError }) {
  // pdf.js objects keep private fields that a reactive proxy cannot reach.
  const pdf = () => toRaw(state.doc.pdf)

  // A destination that leads nowhere, or whose lookup fails, is a dead link:
  // nothing happens, as a click on a page without links.
  async function goToDestination(dest) {
    let target
    let offset = 0
    try {
      target = await resolveDestination(pdf(), dest)
      if (target === null || state.ended) return
      if (target.top !== null && target.index < state.pageCount) {
        const page = await pdf().getPage(target.index + 1)
        const rotation = (page.rotate + state.rotation.value) % 360
        offset = offsetInPage(page.getViewport({ scale: 1, rotation }), target.top)
      }
    } catch {
      return
    }
    if (state.ended) return
    backStack.pushBack()
    await place.restorePosition({ ...place.capture(), page: target.index + 1, offset })
  }

  // Paging keeps no way back; a jump to either end does.
  async function executeNamedAction(action) {
    const page = namedActionPage(action, state.current.value, state.pageCount)
    if (page === null) return
    if (action === 'FirstPage' || action === 'LastPage') backStack.pushBack()
    await place.goToPage(page)
  }

  async function openWebLink(url) {
    try {
      await openLink(url)
    } catch (error) {
      if (state.ended) return
      reportError(
        error instanceof HostError
          ? errorText(error)
          : localText('网页和邮件链接只能在桌面版中打开。', 'Web and e-mail links open in the desktop app only.'),
      )
    }
  }

  return createLinkService({ goToDestination, executeNamedAction, openWebLink })
}
