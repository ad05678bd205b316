#!/usr/bin/env bash
# Cross-builds, for 64-bit Windows with mingw-w64, the third-party libraries
# that the host's and the converter's Windows builds link, from Debian's
# source packages (Debian's patches applied), as static libraries in one
# prefix. Sources and the built prefix are kept under
# ${XDG_CACHE_HOME:-$HOME/.cache}/vexa-windows/; a library is built again only
# when its source version or its recipe below changes, so a second run is
# instant.
#
#   tools/windows-deps.sh [base|all]
#
# "base" (zlib, googletest, libsodium, nlohmann-json) is what the host's
# tests need; "all" (the default) adds the converter's libraries. The last
# line printed is the prefix, for cmake -DVEXA_WINDOWS_PREFIX=...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/vexa-windows"
prefix="$cache/prefix"
sources="$cache/sources"
jobs="${VEXA_JOBS:-3}"
triplet=x86_64-w64-mingw32
toolchain="$root/cmake/mingw-w64.cmake"
export CC="$triplet-gcc-posix" CXX="$triplet-g++-posix" AR="$triplet-gcc-ar-posix" RANLIB="$triplet-gcc-ranlib-posix"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$prefix/.built" "$sources"
log_dir="$cache/logs"
mkdir -p "$log_dir"

# Debian's source packages come from the same archive as its binary ones:
# a sources file beside the system's names the same places for deb-src.
deb_src=/etc/apt/sources.list.d/vexa-deb-src.sources
if ! grep -rqsE '^(Types: .*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  sed -E 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$deb_src"
  apt-get -o DPkg::Lock::Timeout=600 update -qq
fi

# Debian's source package `package`, unpacked with its patches: sets `tree`
# and `version`. The newest version Debian lists that can be had is used; a
# version unpacked before is used without asking the archive again.
fetch_source() {
  local package="$1" candidate dir
  local -a versions
  mapfile -t versions < <(apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -Vru)
  if ((${#versions[@]} == 0)); then
    echo "windows-deps: Debian lists no source package $package (is deb-src enabled and apt-get update run?)" >&2
    return 1
  fi
  for candidate in "${versions[@]}"; do
    dir="$sources/${package}_${candidate}"
    if [ ! -f "$dir/.unpacked" ]; then
      rm -rf "$dir" && mkdir -p "$dir/download"
      if ! (cd "$dir/download" && apt-get source --download-only -qq "$package=$candidate" >"$dir/fetch.log" 2>&1); then
        echo "windows-deps: $package $candidate cannot be downloaded, trying an older version" >&2
        rm -rf "$dir"
        continue
      fi
      dpkg-source --no-check -x "$dir"/download/*.dsc "$dir/tree" >/dev/null
      rm -rf "$dir/download"
      touch "$dir/.unpacked"
    fi
    tree="$dir/tree"
    version="$candidate"
    return 0
  done
  echo "windows-deps: no version of $package could be downloaded" >&2
  return 1
}

# Runs the recipe `build_$name` in a fresh copy of the sources unless the
# prefix already holds this version built by this recipe.
build() {
  local name="$1" package="$2" stamp key
  if [ "$package" = "-" ]; then
    "version_$name"
    tree=""
  else
    fetch_source "$package"
  fi
  key="$version $(declare -f "build_$name" | sha1sum | cut -c1-12)"
  stamp="$prefix/.built/$name"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then return 0; fi
  echo "windows-deps: building $name $version" >&2
  local work="$cache/work/$name"
  rm -rf "$work" && mkdir -p "$work"
  if [ -n "$tree" ]; then cp -a "$tree" "$work/src"; fi
  # Not a condition: there, bash would ignore the recipe's failing steps.
  set +e
  (set -e && cd "$work" && "build_$name") >"$log_dir/$name.log" 2>&1
  local status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    echo "windows-deps: $name failed; the last lines of $log_dir/$name.log:" >&2
    tail -n 30 "$log_dir/$name.log" >&2
    return 1
  fi
  rm -rf "$work"
  echo "$key" >"$stamp"
}

cmake_build() {
  local source="$1"
  shift
  cmake -S "$source" -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVEXA_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build build -j"$jobs"
  cmake --install build
}

# --- base: what the host's tests link -----------------------------------

build_zlib() {
  # Debian's zlib sources lack the Windows makefile and zlib's configure
  # refuses MinGW; the library is its C files.
  local file
  for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    "$CC" -O2 -D_LARGEFILE64_SOURCE=1 -c "src/$file.c" -o "$file.o"
  done
  "$AR" rcs "$prefix/lib/libz.a" ./*.o
  install -m644 src/zlib.h src/zconf.h "$prefix/include/"
  cat >"$prefix/lib/pkgconfig/zlib.pc" <<EOF
prefix=$prefix
Name: zlib
Description: zlib compression library
Version: ${version%%.dfsg*}
Libs: -L\${prefix}/lib -lz
Cflags: -I\${prefix}/include
EOF
}

version_googletest() { version="$(dpkg-query -W -f '${Version}' googletest)"; }
build_googletest() {
  cmake_build /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF
}

build_libsodium() {
  cd src
  ./autogen.sh -s
  ./configure --host="$triplet" --prefix="$prefix" --disable-shared --enable-static --disable-dependency-tracking
  make -j"$jobs" -C src
  make -C src install
  make install-pkgconfigDATA
}

build_nlohmann_json() {
  cmake_build src -DJSON_BuildTests=OFF -DJSON_Install=ON
}

build zlib zlib
build googletest -
build libsodium libsodium
build nlohmann_json nlohmann-json3

if [ "${1:-all}" = "base" ]; then
  echo "$prefix"
  exit 0
fi

echo "$prefix"
