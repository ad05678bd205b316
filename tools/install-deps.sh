#!/usr/bin/env bash
# Installs everything the reader needs to build, run and be tested: Debian
# packages (as root, on Debian 12) and the page's npm packages from the lock.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # building the host and the converter
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev nlohmann-json3-dev libcurl4-openssl-dev libsodium-dev libbrotli-dev
  libmupdf-dev libmujs-dev libgumbo-dev libjbig2dec0-dev libopenjp2-7-dev libharfbuzz-dev libfreetype-dev
  libjpeg-dev libpng-dev zlib1g-dev libisal-dev libqpdf-dev libzip-dev
  # the installed layout and the Debian package: icons rendered from the SVG,
  # the changelog read for the package and its metainfo
  librsvg2-bin dpkg-dev
  # shown text in every script the corpus uses
  fonts-noto-core fonts-noto-cjk
  # tests: unit frameworks, a display, the browser engines and their drivers,
  # reference tools for the converter's results (pdftotext reads CJK text only
  # with poppler-data's character maps)
  googletest libgtest-dev libssl-dev libx11-dev libxtst-dev xvfb xauth x11-utils webkit2gtk-driver chromium
  poppler-utils poppler-data qpdf mupdf-tools util-linux libreoffice-writer-nogui
  # tests: the package's checks, and the desktop integration it relies on
  lintian desktop-file-utils appstream xdg-utils
  # tests: a file system whose reads stall, as a hung network share's do
  fuse3 libfuse3-dev
  # the converter benchmark's compression peer
  ghostscript
  # the search benchmark runs its page in WebKitGTK's MiniBrowser, which this ships
  libwebkit2gtk-4.1-0
  # the sanitizer build and the fuzz targets (libFuzzer); Clang 19 is the first
  # of Debian's whose concepts level lets libstdc++ 12 offer std::expected
  clang-19 libclang-rt-19-dev llvm-19
  # the Windows build (tools/windows-deps.sh, tools/test-windows.sh): the
  # cross compiler, Wine to run what it builds, and what the libraries' own
  # builds need (nasm for libjpeg-turbo's and isa-l's assembly, the
  # autotools for libsodium, afdko's tx and the font packages for the fonts
  # MuPDF builds in, as Debian's MuPDF does)
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64 wine ninja-build nasm
  autoconf automake libtool afdko-bin fonts-urw-base35 fonts-droid-fallback fonts-sil-charis
)

# A package whose triggers are still to run (while another dpkg run works
# through them) is installed all the same.
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -Eq "^install ok (installed|triggers-pending|triggers-awaited)$" ||
    missing+=("$package")
done
if ! command -v node >/dev/null || ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)'; then
  missing+=(nodejs npm)
fi
if ((${#missing[@]})); then
  echo "Installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Another apt run on this machine is waited for, not failed on.
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
