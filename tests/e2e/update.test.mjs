// Updates with a real release: tools/make-release.sh makes one from a copy of
// this checkout one version newer, signed with the test build's release key.
// The reader installs it from a folder through its settings dialog, and the
// reader started afterwards is the new version; a manifest signed by another
// key and an installer changed by one byte are refused with the updater's
// texts and install nothing. The installer is also run the way the online
// update starts it (/P /UPDATE /NS /R).
import assert from 'node:assert/strict'
import { execFileSync, spawn } from 'node:child_process'
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, readlinkSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { after, before, describe, it } from 'node:test'
import {
  answerDialogsFromTest, buildDir, closeWindowTool, ensureDisplay, hostCall, launchDirect, launchWithDriver, makeUser,
  processesOf, queueDialogAnswer, runTool, stopDisplay, waitFor,
} from './rig.mjs'
import {
  checkReleaseKey, currentVersion, installerName, makeRelease, manifestName, nextPatchVersion, nextReleaseSource,
  releaseTool,
} from './release.mjs'
import { closeReader, nativeTitle, readerWindow } from './window.mjs'

const nextVersion = nextPatchVersion(currentVersion)
const nextRelease = join(buildDir, 'next-release')
let release

before(async () => {
  checkReleaseKey()
  nextReleaseSource(join(nextRelease, 'source'), nextVersion)
  // A test build of the next version: the reader it installs is driven like
  // this one, and asks no public feed.
  release = await makeRelease({
    source: join(nextRelease, 'source'),
    build: join(nextRelease, 'build'),
    out: join(nextRelease, 'out'),
    settings: ['-DCMAKE_BUILD_TYPE=RelWithDebInfo', '-DVEXA_TEST_AUTOMATION=ON', '-DVEXA_UPDATE_FEED_HOST=localhost'],
  })
}, { timeout: 40 * 60_000 })
after(stopDisplay)

// A user with a home of their own, where the installer puts the reader.
// What `atEnd` is given runs after the test, last first, before the user's
// folders go.
function releaseUser(t) {
  const user = makeUser()
  const home = join(user.root, 'home')
  mkdirSync(home)
  user.env.HOME = home
  const ends = []
  t.after(async () => {
    for (const end of ends.reverse()) await end()
    user.remove()
  })
  const installed = {
    program: join(home, '.local', 'lib', 'vexa-pdf-reader', 'vexa-pdf-reader'),
    converter: join(home, '.local', 'lib', 'vexa-pdf-reader', 'converter', 'vexa-converter'),
    entry: join(user.env.XDG_DATA_HOME, 'applications', 'vexa-pdf-reader.desktop'),
    command: join(home, '.local', 'bin', 'vexa-pdf-reader'),
  }
  return { user, home, installed, atEnd: (end) => ends.push(end) }
}

// A folder holding a manifest and an installer, as a user downloads them.
function releaseFolder(user, { manifest = release.manifest, installer = release.installer } = {}) {
  const folder = join(user.files, 'release')
  mkdirSync(folder, { recursive: true })
  copyFileSync(manifest, join(folder, manifestName))
  copyFileSync(installer, join(folder, installerName(nextVersion)))
  return { folder, manifest: join(folder, manifestName), installer: join(folder, installerName(nextVersion)) }
}

function changeOneByte(path) {
  const bytes = readFileSync(path)
  const middle = Math.floor(bytes.length / 2)
  bytes[middle] ^= 0x01
  writeFileSync(path, bytes)
}

function nothingInstalled(home, user) {
  assert.equal(existsSync(join(home, '.local')), false, 'something was installed')
  assert.deepEqual(readdirSync(user.env.TMPDIR).filter((name) => name.startsWith('vexa-')), [])
}

const settingsFeedback = (driver) =>
  driver.executeScript('return document.querySelector(".settings-feedback")?.textContent.trim() ?? ""')

async function openLocalUpdate(driver) {
  await waitFor(() => driver.executeScript('const b = document.querySelector(\'.app-bar [aria-label="设置"]\'); return b && !b.disabled'),
    { what: 'the settings button' })
  await driver.executeScript('document.querySelector(\'.app-bar [aria-label="设置"]\').click()')
  await waitFor(() => driver.executeScript('return document.querySelector("dialog.settings-dialog")?.open === true'),
    { what: 'the settings dialog' })
  await driver.executeScript('document.querySelector(".settings-local").open = true')
}

function clickButton(driver, label) {
  return driver.executeScript(`
    const button = [...document.querySelectorAll('dialog.settings-dialog button')]
      .find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
    if (!button) return false;
    button.click();
    return true`, label)
}

// Picks `manifest` in the local update part of the settings dialog and
// answers the feedback line that the check ends with.
async function checkLocalPackage(driver, manifest) {
  await answerDialogsFromTest(driver)
  await openLocalUpdate(driver)
  await queueDialogAnswer(driver, manifest)
  assert.equal(await clickButton(driver, '检查本地更新包'), true)
  return waitFor(async () => (await settingsFeedback(driver)) || false, { what: 'the local check' })
}

describe('a release installed from a folder', () => {
  it('installs the newer version for the user, and the reader started afterwards is that version', async (t) => {
    const { user, installed, atEnd } = releaseUser(t)
    const { manifest } = releaseFolder(user)
    const reader = await launchWithDriver(user)
    atEnd(() => reader.quit())

    assert.equal(await checkLocalPackage(reader.driver, manifest), `可更新至 ${nextVersion}`)
    assert.equal(await clickButton(reader.driver, `安装 ${nextVersion}`), true)
    await waitFor(async () => (await settingsFeedback(reader.driver)) === '安装程序已启动。', { what: 'the installer started' })
    // The command is the installer's last step.
    await waitFor(() => existsSync(installed.command), { what: 'the installation', timeout: 60000 })
    assert.equal(readlinkSync(installed.command), installed.program)
    assert.equal(existsSync(installed.converter), true)
    assert.match(readFileSync(installed.entry, 'utf8'), new RegExp(`^Exec="${installed.program}" %F$`, 'm'))
    execFileSync('desktop-file-validate', [installed.entry])
    // The copy the updater checked and started stays behind, as designed.
    const copies = readdirSync(user.env.TMPDIR).filter((name) => name.startsWith('vexa-update-'))
    assert.equal(copies.length, 1)
    assert.equal(existsSync(join(user.env.TMPDIR, copies[0], 'VexaSetup.exe')), true)

    await closeReader(user, reader)
    const updated = await launchWithDriver(user, [], { binary: installed.program })
    atEnd(() => updated.quit())
    assert.equal((await updated.driver.getCapabilities()).get('browserVersion'), nextVersion)
    await openLocalUpdate(updated.driver)
    const heading = await updated.driver.executeScript(`
      return [...document.querySelectorAll('dialog.settings-dialog h3')].map((h) => h.textContent.trim())
        .find((text) => text.startsWith('软件更新'))`)
    assert.equal(heading, `软件更新 · V${nextVersion}`)
    assert.equal(processesOf(installed.program, user).length, 1)

    // The installed entry is what the desktop now opens PDF files with.
    assert.equal(await clickButton(updated.driver, '管理默认应用'), true)
    await waitFor(async () => (await settingsFeedback(updated.driver)) === '已将VexaPDF阅读器设为 PDF 文件的默认应用。',
      { what: 'the default app made' })
    const env = { ...process.env, ...user.env }
    assert.equal(execFileSync('xdg-mime', ['query', 'default', 'application/pdf'], { env, encoding: 'utf8' }).trim(),
      'vexa-pdf-reader.desktop')
  })

  it('refuses a manifest signed by another key with the signature text and installs nothing', async (t) => {
    const { user, home, atEnd } = releaseUser(t)
    const otherKey = join(user.root, 'other.key')
    execFileSync(releaseTool, ['new-key', otherKey])
    const otherManifest = join(user.root, manifestName)
    execFileSync(releaseTool, ['sign', otherKey, release.installer, nextVersion, otherManifest])
    const { manifest } = releaseFolder(user, { manifest: otherManifest })
    const reader = await launchWithDriver(user)
    atEnd(() => reader.quit())

    assert.equal(await checkLocalPackage(reader.driver, manifest), '更新签名验证失败')
    const asked = await hostCall(reader.driver, 'local_update', { path: manifest, install: true })
    assert.deepEqual([asked.ok, asked.body], [false, '更新签名验证失败'])
    nothingInstalled(home, user)
  })

  it('refuses an installer changed by one byte with the checksum text and installs nothing', async (t) => {
    const { user, home, atEnd } = releaseUser(t)
    const { manifest, installer } = releaseFolder(user)
    changeOneByte(installer)
    const reader = await launchWithDriver(user)
    atEnd(() => reader.quit())

    assert.equal(await checkLocalPackage(reader.driver, manifest), `可更新至 ${nextVersion}`)
    assert.equal(await clickButton(reader.driver, `安装 ${nextVersion}`), true)
    await waitFor(async () => (await settingsFeedback(reader.driver)) === '安装包校验失败', { what: 'the refusal' })
    nothingInstalled(home, user)
  })
})

// Runs the installer as a program of `user`; `ended` resolves with its exit
// code and what it printed.
async function runInstaller(user, installer, args) {
  const env = { ...process.env, ...user.env, DISPLAY: await ensureDisplay() }
  const child = spawn(installer, args, { env, stdio: ['ignore', 'pipe', 'pipe'] })
  let stdout = ''
  let stderr = ''
  child.stdout.on('data', (data) => (stdout += data))
  child.stderr.on('data', (data) => (stderr += data))
  const ended = new Promise((done) => child.once('exit', (code) => done({ code, stdout, stderr })))
  return { child, ended }
}

// Whether a process of `user` waits on the reader's single-instance lock
// through flock, as the installer does for an update.
function waitingOnTheLock(user) {
  const lock = join(user.env.XDG_RUNTIME_DIR, 'com.vexa.pdfreader-sim.lock')
  return readdirSync('/proc').filter((pid) => /^\d+$/.test(pid)).some((pid) => {
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')
      return command[0] === 'flock' && command.includes(lock)
    } catch {
      return false
    }
  })
}

describe('the installer as the updater starts it', () => {
  it('with /P /UPDATE /NS /R waits for the ending reader, says nothing, adds no shortcut and starts the new reader', async (t) => {
    const { user, installed, atEnd } = releaseUser(t)
    const old = await launchDirect(user)
    await waitFor(async () => (await nativeTitle(user)) !== null, { what: 'the running reader' })

    const installing = await runInstaller(user, release.installer, ['/P', '/UPDATE', '/NS', '/R'])
    await waitFor(() => waitingOnTheLock(user), { what: 'the installer to wait for the reader' })
    assert.equal(existsSync(installed.program), false, 'installed while the old reader still ran')
    const oldWindow = await readerWindow(user)
    await runTool(closeWindowTool, ['--pid', oldWindow.pid, oldWindow.title], user)
    assert.equal(await old.exited, 0)

    const { code, stdout, stderr } = await installing.ended
    assert.deepEqual({ code, stdout, stderr }, { code: 0, stdout: '', stderr: '' })
    assert.equal(existsSync(installed.entry), true)
    assert.equal(existsSync(installed.command), false, '/NS added the command')
    const restarted = await waitFor(() => readerWindow(user, installed.program), { what: 'the new reader started' })
    atEnd(async () => {
      await runTool(closeWindowTool, ['--pid', restarted.pid, restarted.title], user)
      await waitFor(() => processesOf(installed.program, user).length === 0, { what: 'the new reader to end' })
    })
    assert.equal(processesOf(installed.program, user).length, 1)
  })

  it('with /P alone installs quietly with its command, and a second run replaces it leaving nothing else', async (t) => {
    const { user, home, installed } = releaseUser(t)
    for (const run of ['first', 'second']) {
      const { code, stdout, stderr } = await (await runInstaller(user, release.installer, ['/P'])).ended
      assert.deepEqual({ run, code, stdout, stderr }, { run, code: 0, stdout: '', stderr: '' })
    }
    assert.equal(readlinkSync(installed.command), installed.program)
    assert.deepEqual(readdirSync(join(home, '.local', 'lib')), ['vexa-pdf-reader'])
    assert.deepEqual(readdirSync(user.env.TMPDIR), [])
    // Without /P it reports what it did.
    const spoken = await (await runInstaller(user, release.installer, [])).ended
    assert.equal(spoken.code, 0)
    assert.match(spoken.stdout, new RegExp(`Vexa PDF Reader ${nextVersion} is installed in `))
  })

  it('leaves a reader that runs from the old installation its converter until a later install finds it closed', async (t) => {
    const { user, home, installed } = releaseUser(t)
    const install = async () => assert.equal((await (await runInstaller(user, release.installer, ['/P'])).ended).code, 0)
    await install()
    const running = await launchDirect(user, [], { binary: installed.program })
    const window = await waitFor(() => readerWindow(user, installed.program), { what: 'the installed reader' })

    await install()
    const runningFrom = dirname(readlinkSync(`/proc/${window.pid}/exe`))
    assert.match(runningFrom, /\/\.vexa-pdf-reader\.old\.\d+$/)
    assert.equal(existsSync(join(runningFrom, 'converter', 'vexa-converter')), true)
    assert.equal(existsSync(installed.converter), true)

    await runTool(closeWindowTool, ['--pid', window.pid, window.title], user)
    assert.equal(await running.exited, 0)
    await install()
    assert.deepEqual(readdirSync(join(home, '.local', 'lib')), ['vexa-pdf-reader'])
  })

  it('refuses to run when its contents are damaged or an argument is unknown, and touches nothing', async (t) => {
    const { user, home } = releaseUser(t)
    const damaged = join(user.root, installerName(nextVersion))
    copyFileSync(release.installer, damaged)
    changeOneByte(damaged)
    const cases = [
      { installer: damaged, args: ['/P'], says: /this installer is damaged/ },
      { installer: release.installer, args: ['/P', '/Q'], says: /unknown argument '\/Q'/ },
    ]
    for (const { installer, args, says } of cases) {
      const { code, stdout, stderr } = await (await runInstaller(user, installer, args)).ended
      assert.equal(code, 1, args.join(' '))
      assert.equal(stdout, '')
      assert.match(stderr, says)
      nothingInstalled(home, user)
    }
  })
})
