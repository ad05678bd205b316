// The side panel's rules: which list a control leaves shown, how wide the
// panel is, and the shape of a thumbnail's frame.
import { THUMBNAIL_WIDTH } from '../surface/surfaceScale.js'

export const PANEL_LISTS = Object.freeze(['thumbs', 'outline', 'marks', 'results'])
export const PANEL_CLOSED = ''

// The list shown after a request. `{ toggle: list }` comes from the buttons of
// the toolbar, the status bar and the search bar: it shows the list, or closes
// the panel when that list is already shown. `{ select: list }` comes from the
// panel's switch row and from a mark just made: it shows the list, whatever
// was shown. An unknown list changes nothing.
export function nextPanel(shown, request) {
  const list = request.toggle ?? request.select
  if (!PANEL_LISTS.includes(list)) return shown
  if (request.toggle && shown === list) return PANEL_CLOSED
  return list
}

export const PANEL_WIDTH = 158
export const COMPACT_PANEL_WIDTH = 143
// Windows at most this wide take the compact width.
export const COMPACT_WINDOW_WIDTH = 1100
// The marks and a list of results need room for their lines of text: a share
// of the window, within bounds.
export const WIDE_PANEL_PERCENT = 24
export const WIDE_PANEL_MIN = 174
export const WIDE_PANEL_MAX = 268

// `hasResults`: at least one result entry is there to be shown.
export function panelWidth({ value, windowWidth, hasResults }) {
  if (value === 'marks' || (value === 'results' && hasResults)) {
    return Math.min(WIDE_PANEL_MAX, Math.max(WIDE_PANEL_MIN, (windowWidth * WIDE_PANEL_PERCENT) / 100))
  }
  return windowWidth <= COMPACT_WINDOW_WIDTH ? COMPACT_PANEL_WIDTH : PANEL_WIDTH
}

// Thumbnails are drawn 112 px wide; the frame takes the page's proportions.
export function thumbnailFrameHeight([width, height]) {
  return (THUMBNAIL_WIDTH * height) / width
}

// A thumbnail's button is its frame and this much more: 9 px above the frame,
// the 8 px gap, the page number's line of 12 px and 13 px below.
export const THUMBNAIL_BUTTON_EXTRA = 42
