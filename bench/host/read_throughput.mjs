// read_pdf_chunk throughput into the page, as a ratio to the same-sized
// answers served from memory on the same scheme in the same run (the browser
// view's own ceiling). Needs a test build (automation compiled in):
//
//   cmake --build build-test && VEXA_BUILD_DIR=build-test node bench/host/read_throughput.mjs [megabytes]
import { openSync, writeSync, closeSync } from 'node:fs'
import { join } from 'node:path'
import { randomBytes } from 'node:crypto'
import { inPage, launchWithDriver, makeUser, stopDisplay } from '../../tests/e2e/rig.mjs'

const megabytes = Number(process.argv[2] ?? 256)
const user = makeUser()
const file = join(user.files, 'large.pdf')
const fd = openSync(file, 'w')
const block = randomBytes(1 << 20)
for (let i = 0; i < megabytes; i += 1) writeSync(fd, block)
closeSync(fd)

const reader = await launchWithDriver(user)
try {
  const results = await inPage(reader.driver, `
    const [path, size] = args;
    const call = async (url, body) => {
      const response = await fetch(url, { method: 'POST', body: JSON.stringify(body) });
      if (!response.ok) throw new Error(await response.text());
      return response;
    };
    const handle = await (await call('/ipc/register_pdf', { path })).json();
    const measure = async (piece, answer) => {
      let received = 0;
      const started = performance.now();
      for (let offset = 0; offset < size; offset += piece) {
        const length = Math.min(piece, size - offset);
        received += (await (await answer(offset, length)).arrayBuffer()).byteLength;
      }
      const seconds = (performance.now() - started) / 1000;
      return { megabytesPerSecond: received / seconds / 1e6, received };
    };
    const out = {};
    for (const piece of [65536, 4194304]) {
      const host = await measure(piece, (offset, length) => call('/ipc/read_pdf_chunk', { id: handle.id, offset, length }));
      const memory = await measure(piece, (offset, length) => call('/bench/memory', { length }));
      out[piece] = { host, memory };
    }
    await call('/ipc/close_pdf', { id: handle.id });
    return out;`, file, megabytes << 20)
  console.log(`read_pdf_chunk over a ${megabytes} MiB file, page <- host through the vexa:// scheme`)
  console.log('read size   read_pdf_chunk MB/s   in-memory answer MB/s   ratio (goal >= 0.8)')
  for (const [piece, { host, memory }] of Object.entries(results)) {
    if (host.received !== megabytes << 20) throw new Error(`read ${host.received} bytes`)
    const label = piece === '65536' ? '64 KiB' : '4 MiB'
    console.log(`${label.padEnd(11)} ${host.megabytesPerSecond.toFixed(1).padStart(20)} ${memory.megabytesPerSecond
      .toFixed(1).padStart(23)} ${(host.megabytesPerSecond / memory.megabytesPerSecond).toFixed(3).padStart(18)}`)
  }
} finally {
  await reader.quit()
  stopDisplay()
  user.remove()
}
