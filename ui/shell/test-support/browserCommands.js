// Work that page tests ask of the test runner, outside the browser: what
// only the browser's driver can grant or change, and PDF files that need a
// real encryption tool. Called from tests through `commands` of
// "vitest/browser".
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

export const browserCommands = {
  // The headless browser denies the clipboard unless the driver grants it.
  grantClipboard: (context) => context.context.grantPermissions(['clipboard-read', 'clipboard-write']),
  // "print" or "screen": the media that style sheets see.
  emulateMedia: (context, media) => context.page.emulateMedia({ media }),
  // `pdf`: the file in base64; `restrictions`: qpdf's permission options
  // such as "--print=none". Encrypted with AES-256 and an empty user
  // password, so that it opens without a prompt; resolves with base64.
  encryptPdf(context, pdf, restrictions) {
    const folder = mkdtempSync(join(tmpdir(), 'vexa-encrypt-'))
    try {
      const plain = join(folder, 'plain.pdf')
      const encrypted = join(folder, 'encrypted.pdf')
      writeFileSync(plain, Buffer.from(pdf, 'base64'))
      execFileSync('qpdf', [
        '--object-streams=disable',
        '--encrypt',
        '',
        'owner',
        '256',
        ...restrictions,
        '--',
        plain,
        encrypted,
      ])
      return readFileSync(encrypted).toString('base64')
    } finally {
      rmSync(folder, { recursive: true, force: true })
    }
  },
}
