// The host's own answer to a call that failed: its message is the host's
// text. A call that never got an answer (the request itself failed) rejects
// with the transport's error instead. Kept apart from the bridge, which reads
// the host's presence when it loads, so that stand-ins for the host can use it.
export class HostError extends Error {}
