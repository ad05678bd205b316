// The Debian package as a user gets it: made by the release command, checked
// with Debian's own tools, installed with apt into this machine's /usr, started
// with a corpus file (its window title and a drawn page, seen on the X
// server, as no driver reaches a package build), handed a later launch's file,
// and removed without a trace.
import assert from 'node:assert/strict'
import { execFileSync, spawnSync } from 'node:child_process'
import { copyFileSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, before, describe, it } from 'node:test'
import { buildDir, closeWindowTool, corpusDir, launchDirect, makeUser, processesOf, runTool, stopDisplay, waitFor } from './rig.mjs'
import { checkReleaseKey, currentVersion, makeRelease } from './release.mjs'
import { readerWindow, windowImage } from './window.mjs'

const command = '/usr/bin/vexa-pdf-reader'
const program = '/usr/lib/vexa-pdf-reader/vexa-pdf-reader'
const iconSizes = ['16x16', '22x22', '24x24', '32x32', '48x48', '64x64', '128x128', '256x256', '512x512']
const packageFiles = [
  './usr/bin/vexa-pdf-reader -> ../lib/vexa-pdf-reader/vexa-pdf-reader',
  './usr/lib/vexa-pdf-reader/converter/vexa-converter',
  './usr/lib/vexa-pdf-reader/vexa-pdf-reader',
  './usr/share/applications/vexa-pdf-reader.desktop',
  './usr/share/doc/vexa-pdf-reader/changelog.gz',
  './usr/share/doc/vexa-pdf-reader/copyright',
  ...iconSizes.map((size) => `./usr/share/icons/hicolor/${size}/apps/vexa-pdf-reader.png`),
  './usr/share/icons/hicolor/scalable/apps/vexa-pdf-reader.svg',
  './usr/share/man/man1/vexa-pdf-reader.1.gz',
  './usr/share/metainfo/com.vexa.pdfreader.metainfo.xml',
].sort()

let deb
const installedStatus = () =>
  spawnSync('dpkg-query', ['-W', '-f=${Status}', 'vexa-pdf-reader'], { encoding: 'utf8' }).stdout
// Other apt runs on this machine are waited for.
const apt = (...args) => execFileSync('apt-get', ['-y', '-q', '-o', 'DPkg::Lock::Timeout=600', ...args], {
  env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' },
  encoding: 'utf8',
})

before(async () => {
  checkReleaseKey()
  // A package left installed by an interrupted run would hide what this one does.
  if (installedStatus() !== '') apt('purge', 'vexa-pdf-reader')
  const made = await makeRelease({
    build: join(buildDir, 'package-release'),
    out: join(buildDir, 'package-release', 'out'),
    settings: ['-DVEXA_UPDATE_FEED_HOST=localhost'],
  })
  deb = made.deb
}, { timeout: 40 * 60_000 })
after(() => {
  if (installedStatus() !== '') apt('purge', 'vexa-pdf-reader')
  stopDisplay()
})

describe('the Debian package', () => {
  it('holds the reader, its command, menu entry, icons, metainfo and documents, and passes Debian\'s checks', () => {
    const listing = execFileSync('dpkg-deb', ['-c', deb], { encoding: 'utf8' }).split('\n').filter(Boolean)
    const files = listing.filter((line) => !line.startsWith('d')).map((line) => line.split(/\s+/).slice(5).join(' '))
    assert.deepEqual(files.sort(), packageFiles)
    assert.equal(execFileSync('dpkg-deb', ['-f', deb, 'Package', 'Version'], { encoding: 'utf8' }),
      `Package: vexa-pdf-reader\nVersion: ${currentVersion}\n`)
    const depends = execFileSync('dpkg-deb', ['-f', deb, 'Depends'], { encoding: 'utf8' })
    for (const library of ['libwebkit2gtk-4.1-0', 'libgtk-3-0', 'libsodium23', 'libcurl4', 'libqpdf29']) {
      assert.match(depends, new RegExp(`\\b${library}\\b`), `${library} is not a dependency`)
    }

    const lintian = spawnSync('lintian', ['--fail-on', 'error', deb], { encoding: 'utf8' })
    assert.equal(lintian.status, 0, lintian.stdout + lintian.stderr)
    assert.doesNotMatch(lintian.stdout, /^E: /m)

    const unpacked = mkdtempSync(join(tmpdir(), 'vexa-deb-'))
    try {
      execFileSync('dpkg-deb', ['-x', deb, unpacked])
      const entry = join(unpacked, 'usr/share/applications/vexa-pdf-reader.desktop')
      execFileSync('desktop-file-validate', [entry])
      const text = readFileSync(entry, 'utf8')
      for (const line of ['MimeType=application/pdf;', 'Exec=vexa-pdf-reader %F', 'Name=Vexa PDF Reader',
        'Name[zh_CN]=VexaPDF阅读器', 'Categories=Office;Viewer;']) {
        assert.ok(text.split('\n').includes(line), line)
      }
      assert.match(text, /^Keywords=PDF;.*reader.*$/m)
      assert.match(text, /^Comment\[zh_CN\]=.+$/m)
      const metainfo = join(unpacked, 'usr/share/metainfo/com.vexa.pdfreader.metainfo.xml')
      execFileSync('appstreamcli', ['validate', '--no-net', metainfo])
      const xml = readFileSync(metainfo, 'utf8')
      assert.match(xml, /<id>com\.vexa\.pdfreader<\/id>/)
      assert.match(xml, new RegExp(`<release version="${currentVersion.replaceAll('.', '\\.')}" date="\\d{4}-\\d{2}-\\d{2}">`))
      assert.match(xml, /<content_rating type="oars-1\.1"\/>/)
    } finally {
      rmSync(unpacked, { recursive: true, force: true })
    }
  })

  it('installs with apt, opens a corpus file in its window, takes a later launch\'s file, and leaves nothing when removed', async (t) => {
    // Other programs may be installed on this machine meanwhile, so what is
    // looked at afterwards is the package's own: the paths it holds, anything
    // named after it, and the caches that its triggers refresh.
    const packagePaths = execFileSync('dpkg-deb', ['-c', deb], { encoding: 'utf8' }).split('\n').filter(Boolean)
      .map((line) => line.split(/\s+/)[5].replace(/^\./, '').replace(/\/$/, '') || '/')
    const existedBefore = packagePaths.filter((path) => existsSync(path))
    assert.deepEqual(namedAfterThePackage(), [])
    apt('install', deb)
    assert.equal(installedStatus(), 'install ok installed')
    assert.ok(namedAfterThePackage().includes('/var/lib/dpkg/info/vexa-pdf-reader.list'))
    // The triggers of desktop-file-utils and hicolor-icon-theme refreshed the
    // menu's MIME cache and the icon cache.
    assert.match(readFileSync('/usr/share/applications/mimeinfo.cache', 'utf8'), /^application\/pdf=.*vexa-pdf-reader\.desktop/m)
    assert.ok(readFileSync('/usr/share/icons/hicolor/icon-theme.cache').includes('vexa-pdf-reader'))

    const user = makeUser()
    copyFileSync(join(corpusDir, 'latin-paper-bitcoin.pdf'), join(user.files, 'bitcoin.pdf'))
    const reader = await launchDirect(user, [join(user.files, 'bitcoin.pdf')], { binary: command })
    // Ended already when the test gets through; stopped if it does not.
    t.after(() => {
      reader.child.kill()
      user.remove()
    })
    const shown = await waitFor(async () => {
      const window = await readerWindow(user, program)
      return window?.title === 'bitcoin.pdf · VexaPDF阅读器' && window
    }, { what: 'the document\'s window title', timeout: 30000 })
    await waitFor(() => pageDrawn(user, shown, join(user.files, 'bitcoin.pdf')), { what: 'the first page drawn', timeout: 30000 })

    copyFileSync(join(corpusDir, 'tables-fpdf-01.pdf'), join(user.files, 'tables.pdf'))
    const later = await launchDirect(user, [join(user.files, 'tables.pdf')], { binary: command })
    assert.equal(await later.exited, 0)
    await waitFor(async () => (await readerWindow(user, program))?.title === 'tables.pdf · VexaPDF阅读器',
      { what: 'the handed-over file in the first window', timeout: 30000 })
    assert.deepEqual(processesOf(program, user), [shown.pid])

    await runTool(closeWindowTool, ['--pid', shown.pid, 'tables.pdf · VexaPDF阅读器'], user)
    assert.equal(await reader.exited, 0)

    apt('remove', 'vexa-pdf-reader')
    assert.equal(installedStatus(), '')
    assert.deepEqual(packagePaths.filter((path) => existsSync(path)), existedBefore)
    assert.deepEqual(namedAfterThePackage(), [])
    assert.doesNotMatch(readFileSync('/usr/share/applications/mimeinfo.cache', 'utf8'), /vexa-pdf-reader/)
    assert.ok(!readFileSync('/usr/share/icons/hicolor/icon-theme.cache').includes('vexa-pdf-reader'))
  })
})

// Every path whose name carries the package's name, under the folders a
// package could write to. Python's byte-code caches are no package's files.
function namedAfterThePackage() {
  const found = []
  const walk = (folder) => {
    let entries
    try {
      entries = readdirSync(folder, { withFileTypes: true })
    } catch {
      return
    }
    for (const entry of entries) {
      if (entry.name === '__pycache__') continue
      const path = join(folder, entry.name)
      if (/^(vexa[-_]|com\.vexa\.)/.test(entry.name)) found.push(path)
      if (entry.isDirectory()) walk(path)
    }
  }
  for (const root of ['/usr', '/etc', '/opt', '/var/lib/dpkg', '/var/cache/apt/archives']) walk(root)
  return found.sort()
}

// PPM and PGM images as their tools write them: width, height, channels and
// the pixel bytes.
function readNetpbm(bytes) {
  const header = /^(P[56])\s+(\d+)\s+(\d+)\s+255\s/.exec(bytes.subarray(0, 64).toString('latin1'))
  const [, kind, width, height] = header
  return { width: Number(width), height: Number(height), channels: kind === 'P6' ? 3 : 1, pixels: bytes.subarray(header[0].length) }
}

const luminance = (image, x, y) => {
  const at = (y * image.width + x) * image.channels
  if (image.channels === 1) return image.pixels[at]
  return (image.pixels[at] * 299 + image.pixels[at + 1] * 587 + image.pixels[at + 2] * 114) / 1000
}
const isPaper = (image, x, y) => {
  const at = (y * image.width + x) * 3
  return image.pixels[at] === 255 && image.pixels[at + 1] === 255 && image.pixels[at + 2] === 255
}

// Dark pixels per band of four rows: where the lines of a page lie.
function inkProfile(image, left, top, width, height) {
  const bands = []
  for (let y = 0; y < height; y += 1) {
    let ink = 0
    for (let x = left; x < left + width; x += 1) if (luminance(image, x, top + y) < 128) ink += 1
    bands[y >> 2] = (bands[y >> 2] ?? 0) + ink
  }
  return bands
}

function correlation(a, b) {
  const n = Math.min(a.length, b.length)
  const mean = (v) => v.slice(0, n).reduce((sum, x) => sum + x, 0) / n
  const [ma, mb] = [mean(a), mean(b)]
  let ab = 0
  let aa = 0
  let bb = 0
  for (let i = 0; i < n; i += 1) {
    ab += (a[i] - ma) * (b[i] - mb)
    aa += (a[i] - ma) ** 2
    bb += (b[i] - mb) ** 2
  }
  return aa > 0 && bb > 0 ? ab / Math.sqrt(aa * bb) : 0
}

// Whether the window shows the first page of `pdf` drawn: the lines on the
// white sheet in the middle of the window lie where poppler's rendering of
// that page at the same width has them (a sheet not drawn yet has none, and
// another page's lie elsewhere: their profiles hardly correlate).
async function pageDrawn(user, window, pdf) {
  const shot = await windowImage(user, window).catch(() => null)
  if (!shot) return false
  const image = readNetpbm(shot)
  const row = Math.floor(image.height * 0.6)
  let left = -1
  let right = -1
  for (let x = 0; x < image.width; x += 1) {
    if (!isPaper(image, x, row)) continue
    if (left < 0) left = x
    right = x
  }
  if (left < 0 || right - left < 200) return false
  let top = row
  let bottom = row
  while (top > 0 && isPaper(image, left, top - 1)) top -= 1
  while (bottom < image.height - 1 && isPaper(image, left, bottom + 1)) bottom += 1
  const width = right - left + 1
  const height = bottom - top + 1

  const folder = mkdtempSync(join(tmpdir(), 'vexa-page-'))
  try {
    execFileSync('pdftoppm', ['-f', '1', '-l', '1', '-gray', '-singlefile', '-scale-to-x', String(width),
      '-scale-to-y', '-1', pdf, join(folder, 'page')])
    const reference = readNetpbm(readFileSync(join(folder, 'page.pgm')))
    const expected = inkProfile(reference, 0, 0, reference.width, Math.min(height, reference.height))
    const seen = inkProfile(image, left, top, width, height)
    return correlation(seen, expected) > 0.8
  } finally {
    rmSync(folder, { recursive: true, force: true })
  }
}
