// The pages whose content pdf.js's worker has been asked to read for a
// document, in order, from the moment this is called. pdf.js gives no public
// account of what its worker is asked, so the requests are counted on the
// document's message handler.
import { vi } from 'vitest'

export function contentRequests(pdf) {
  const send = vi.spyOn(pdf._transport.messageHandler, 'sendWithStream')
  return () => send.mock.calls.filter(([action]) => action === 'GetOperatorList').map(([, data]) => data.pageIndex + 1)
}
