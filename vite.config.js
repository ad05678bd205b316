// The page: one script, one style sheet, pdf.js and its worker, the script
// that starts the worker, the icon, and pdf.js's resources under /pdfjs/. Names are fixed so that the host's
// compiled-in file table stays stable from build to build.
import { cpSync, existsSync, readFileSync } from 'node:fs'
import { extname, join, normalize, resolve } from 'node:path'
import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import { playwright } from '@vitest/browser-playwright'
import { browserCommands } from './ui/shell/test-support/browserCommands.js'

const pdfjsRoot = resolve(import.meta.dirname, 'node_modules/pdfjs-dist')
const pdfjsResources = ['cmaps', 'standard_fonts', 'wasm']
// The worker's file, named once for the bundle and for the script that starts it.
const WORKER_FILE = 'assets/pdf.worker.js'
// Tests read real-world files from the shared corpus beside the checkout.
const corpusDir = resolve(process.env.VEXA_CORPUS_DIR ?? resolve(import.meta.dirname, '../shared/corpus'))

// Serves pdf.js's character maps, fonts and decoders during development and
// copies them next to the built page.
function pdfjsResourceFiles() {
  const types = { '.bcmap': 'application/octet-stream', '.pfb': 'application/octet-stream',
    '.ttf': 'font/ttf', '.wasm': 'application/wasm', '.js': 'text/javascript' }
  return {
    name: 'pdfjs-resource-files',
    configureServer(server) {
      server.middlewares.use('/pdfjs/', (req, res, next) => {
        const relative = normalize(decodeURIComponent(req.url.split('?')[0])).replace(/^[/\\]+/, '')
        const [folder] = relative.split(/[/\\]/)
        const file = join(pdfjsRoot, relative)
        if (!pdfjsResources.includes(folder) || !existsSync(file)) return next()
        res.setHeader('Content-Type', types[extname(file)] ?? 'application/octet-stream')
        res.end(readFileSync(file))
      })
    },
    writeBundle(options) {
      for (const folder of pdfjsResources) {
        cpSync(join(pdfjsRoot, folder), join(options.dir, 'pdfjs', folder), { recursive: true })
      }
    },
  }
}

// A classic script in the page's head that starts pdf.js's worker inside the
// host before the page's own modules have been parsed: the worker's script
// takes longer to load and start than the page's, and a document nearly
// always opens at start (the command line, the tabs of last time). The page
// takes the thread over (ui/viewer/workerThread.js). It is a file of its own,
// since the page's policy refuses inline scripts.
function workerStartScript() {
  const fileName = 'start-worker.js'
  const source = `if (window.__vexaHost) window.__vexaWorkerThread = new Worker('/${WORKER_FILE}', { type: 'module' })\n`
  return {
    name: 'worker-start-script',
    configureServer(server) {
      server.middlewares.use(`/${fileName}`, (req, res) => {
        res.setHeader('Content-Type', 'text/javascript')
        res.end(source)
      })
    },
    generateBundle() {
      this.emitFile({ type: 'asset', fileName, source })
    },
  }
}

export default defineConfig(({ mode }) => ({
  root: 'ui',
  base: '/',
  publicDir: false,
  plugins: [vue(), pdfjsResourceFiles(), workerStartScript()],
  define: mode === 'test' ? { 'import.meta.env.VEXA_CORPUS_DIR': JSON.stringify(corpusDir) } : {},
  server: { fs: { allow: [import.meta.dirname, corpusDir] } },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    // The page's own chunks are fetched side by side rather than one after the
    // other as each is parsed; no inline script, which the page's policy refuses.
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: {
        entryFileNames: 'assets/app.js',
        chunkFileNames: (chunk) => (chunk.name === 'pdf' ? 'assets/pdf.js' : 'assets/[name].js'),
        assetFileNames: (asset) => {
          const name = asset.names?.[0] ?? asset.name ?? ''
          if (name.endsWith('.css')) return 'assets/app.css'
          if (name.includes('pdf.worker')) return WORKER_FILE
          return 'assets/[name][extname]'
        },
        manualChunks: (id) => (id.includes('node_modules/pdfjs-dist/') ? 'pdf' : undefined),
      },
    },
  },
  test: {
    root: '.',
    include: ['ui/**/*.test.js'],
    // Page tests draw real PDFs in a real browser; on a small machine files
    // running side by side starve each other's renders, so they run in turn.
    fileParallelism: false,
    testTimeout: 60000,
    hookTimeout: 60000,
    browser: {
      enabled: true,
      headless: true,
      provider: playwright({
        launchOptions: {
          executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
          args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync'],
        },
      }),
      instances: [{ browser: 'chromium' }],
      commands: browserCommands,
    },
  },
}))
