// Releases made the way a publisher makes them, with tools/make-release.sh,
// for the package and update tests: from this checkout, or from a copy of it
// whose version is one step newer. Their key is the test build's throwaway
// release key (tools/test.sh makes it), so the test build accepts them.
import { execFileSync, spawn } from 'node:child_process'
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { dirname, join, relative } from 'node:path'
import { buildDir, repoRoot } from './rig.mjs'

export const releaseKey = join(buildDir, 'release-test.key')
export const releaseTool = join(buildDir, 'tools', 'release_manifest')
export const currentVersion = JSON.parse(readFileSync(join(repoRoot, 'package.json'), 'utf8')).version

export const installerName = (version) => `VexaPDFReader_${version}_x64_Lite_Setup.exe`
export const manifestName = 'VexaPDF.update.json'

// The key must be the one whose public half the test build holds.
export function checkReleaseKey() {
  if (!existsSync(releaseKey)) throw new Error(`no ${releaseKey}: build with tools/test.sh`)
  const cache = readFileSync(join(buildDir, 'CMakeCache.txt'), 'utf8')
  const built = /^VEXA_UPDATE_PUBLIC_KEY:STRING=([0-9a-fA-F]{64})$/m.exec(cache)?.[1]
  const key = execFileSync(releaseTool, ['public-key', releaseKey], { encoding: 'utf8' }).trim()
  if (built?.toLowerCase() !== key) throw new Error('the test build does not hold the release key\'s public half')
}

function run(program, args, options = {}) {
  return new Promise((done, fail) => {
    const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options })
    let output = ''
    child.stdout.on('data', (data) => (output += data))
    child.stderr.on('data', (data) => (output += data))
    child.once('error', fail)
    child.once('exit', (code) => (code === 0 ? done(output) : fail(new Error(`${program} ended with ${code}:\n${output.slice(-4000)}`))))
  })
}

// Makes a release of the checkout at `source` into `out` and answers the
// paths of its files. `settings` are CMake settings for its build.
export async function makeRelease({ source = repoRoot, build, out, settings = [] }) {
  rmSync(out, { recursive: true, force: true })
  await run(join(source, 'tools', 'make-release.sh'), ['--key', releaseKey, '--build', build, '--out', out, '--', ...settings])
  const version = JSON.parse(readFileSync(join(source, 'package.json'), 'utf8')).version
  return {
    version,
    installer: join(out, installerName(version)),
    manifest: join(out, manifestName),
    deb: join(out, `vexa-pdf-reader_${version}_amd64.deb`),
  }
}

export function nextPatchVersion(version) {
  const [major, minor, patch] = version.split('.').map(Number)
  return `${major}.${minor}.${patch + 1}`
}

function writeIfChanged(path, bytes) {
  if (existsSync(path) && readFileSync(path).equals(bytes)) return
  mkdirSync(dirname(path), { recursive: true })
  writeFileSync(path, bytes)
}

// A copy of this checkout's files (tracked and new ones alike) at `target`,
// as the next release's source: package.json names `version` and the
// changelog begins with its entry. Files that did not change keep their
// times, so that a build of the copy stays incremental between runs.
export function nextReleaseSource(target, version) {
  const files = execFileSync('git', ['ls-files', '-z', '--cached', '--others', '--exclude-standard'], {
    cwd: repoRoot,
    encoding: 'utf8',
  }).split('\0').filter((file) => file && existsSync(join(repoRoot, file)) && statSync(join(repoRoot, file)).isFile())
  const wanted = new Set(files)
  for (const file of files) {
    const source = join(repoRoot, file)
    const copy = join(target, file)
    if (existsSync(copy) && readFileSync(copy).equals(readFileSync(source))) continue
    mkdirSync(dirname(copy), { recursive: true })
    copyFileSync(source, copy)
  }
  // What the checkout no longer has must not be built into the copy.
  const prune = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name)
      if (entry.isDirectory()) {
        if (!['node_modules', '.git'].includes(entry.name)) prune(path)
      } else if (!wanted.has(relative(target, path))) {
        rmSync(path)
      }
    }
  }
  prune(target)

  for (const name of ['package.json', 'package-lock.json']) {
    const data = JSON.parse(readFileSync(join(repoRoot, name), 'utf8'))
    data.version = version
    if (data.packages?.['']) data.packages[''].version = version
    writeIfChanged(join(target, name), Buffer.from(`${JSON.stringify(data, null, 2)}\n`))
  }
  const changelog = readFileSync(join(repoRoot, 'packaging', 'changelog'), 'utf8')
  const maintainer = /^ -- (.+?>)/m.exec(changelog)[1]
  const entry = `vexa-pdf-reader (${version}) stable; urgency=medium\n\n  * The release the update tests install.\n\n`
    + ` -- ${maintainer}  Thu, 31 Dec 2026 12:00:00 +0000\n\n`
  writeIfChanged(join(target, 'packaging', 'changelog'), Buffer.from(entry + changelog))
}
