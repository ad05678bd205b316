// Following an outline entry: the view goes to the top of the entry's page,
// and the place it leaves is kept for going back.
import { toRaw } from 'vue'
import { localText } from '../../common/i18n.js'
import { resolveDestination } from '../destinations.js'

// `reader`: the reader's own operations, { ended, pushBack, clearReveal,
// goToPage, error }. `goToPage` clamps the page, so an index past the end
// shows the last page. An entry that leads nowhere does nothing; one whose
// lookup fails reports it.
export async function openOutlineEntry(pdf, dest, reader) {
  let target
  try {
    // pdf.js objects keep private fields that a reactive proxy cannot reach.
    target = await resolveDestination(toRaw(pdf), dest)
  } catch {
    if (!reader.ended()) reader.error(localText('此目录项无法定位。', 'This bookmark has no destination.'))
    return
  }
  if (target === null || reader.ended()) return
  reader.pushBack()
  reader.clearReveal()
  await reader.goToPage(target.index + 1)
}
