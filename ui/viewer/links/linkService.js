// The link service that pdf.js's annotation layer calls when it makes the
// links of a page and when one of them is clicked. Links never navigate the
// view the page lives in: every address they carry is "#", and each click
// is handed to the reader.
import { isWebLink } from './linkRules.js'

// `reader`: { goToDestination(dest), executeNamedAction(name), openWebLink(url) }.
export function createLinkService(reader) {
  return {
    goToDestination: (dest) => reader.goToDestination(dest),
    executeNamedAction: (action) => reader.executeNamedAction(action),
    getDestinationHash: () => '#',
    getAnchorUrl: () => '#',
    // A web or mail address shows as the link's tooltip and goes to the
    // desktop's own program; any other address is no link at all: no
    // address, so no hand over it, and a click that does nothing.
    addLinkAttributes(link, url) {
      link.onclick = () => false
      if (!isWebLink(url)) return
      link.href = '#'
      link.title = url
      link.onclick = () => {
        reader.openWebLink(url)
        return false
      }
    },
  }
}
