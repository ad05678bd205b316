// What a link on a page does: the rules, apart from pdf.js and the reader.

// Only web and mail addresses are handed to the desktop; a document's links
// to local files, scripts or programs of other schemes lead nowhere.
const WEB_SCHEMES = new Set(['http:', 'https:', 'mailto:'])

export function isWebLink(url) {
  const scheme = /^[a-z][a-z0-9+.-]*:/i.exec(typeof url === 'string' ? url : '')?.[0]
  return scheme !== undefined && WEB_SCHEMES.has(scheme.toLowerCase())
}

// The page that a named action of a link goes to from page `current` of
// `pageCount`, or null for the actions that name no page.
export function namedActionPage(action, current, pageCount) {
  switch (action) {
    case 'NextPage':
      return Math.min(pageCount, current + 1)
    case 'PrevPage':
      return Math.max(1, current - 1)
    case 'FirstPage':
      return 1
    case 'LastPage':
      return pageCount
    default:
      return null
  }
}
