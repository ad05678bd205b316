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

# Debian's source packages come from the same archive as its binary ones.
# apt reads their lists from a configuration of the cache's own, so that the
# machine's sources and lists stay as they are.
apt_dir="$cache/apt"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
if [ ! -f "$apt_dir/.updated" ]; then
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/sources.list"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -E 's/^Types: .*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/sources.list.d/debian.sources"
  fi
  if [ -f /etc/apt/sources.list ]; then
    sed -nE 's/^deb[[:space:]]+/deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list"
  fi
  apt-get "${apt_options[@]}" update -qq
  touch "$apt_dir/.updated"
fi

# Debian's source package `package`, unpacked with its patches: sets `tree`
# and `version`. The newest version Debian lists that can be had is used; a
# version unpacked before is used without asking the archive again.
fetch_source() {
  local package="$1" candidate dir
  local -a versions
  mapfile -t versions < <(apt-cache "${apt_options[@]}" showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -Vru)
  if ((${#versions[@]} == 0)); then
    echo "windows-deps: Debian lists no source package $package (are its deb-src lists in $apt_dir?)" >&2
    return 1
  fi
  for candidate in "${versions[@]}"; do
    dir="$sources/${package}_${candidate}"
    if [ ! -f "$dir/.unpacked" ]; then
      rm -rf "$dir" && mkdir -p "$dir/download"
      if ! (cd "$dir/download" && apt-get "${apt_options[@]}" source --download-only -qq "$package=$candidate" >"$dir/fetch.log" 2>&1); then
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

# --- the converter's libraries ---------------------------------------------

# A pkg-config file for a library whose own build writes none for Windows.
write_pc() {
  local name="$1" libs="$2" cflags="${3:-}"
  cat >"$prefix/lib/pkgconfig/$name.pc" <<EOF
prefix=$prefix
Name: $name
Description: $name (cross-built by tools/windows-deps.sh)
Version: ${version%%[-+]*}
Libs: -L\${prefix}/lib $libs
Cflags: -I\${prefix}/include $cflags
EOF
}

build_libjpeg_turbo() {
  cmake_build src -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON \
    -DCMAKE_ASM_NASM_COMPILER=nasm
}

build_libpng() {
  cmake_build src -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
}

build_openjpeg() {
  cmake_build src -DBUILD_CODEC=OFF -DBUILD_TESTING=OFF -DBUILD_DOC=OFF -DBUILD_STATIC_LIBS=ON
}

build_freetype() {
  cmake_build src -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
}

build_harfbuzz() {
  cmake_build src -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF \
    -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF
  [ -f "$prefix/lib/pkgconfig/harfbuzz.pc" ] || write_pc harfbuzz -lharfbuzz "-I\${prefix}/include/harfbuzz"
}

build_jbig2dec() {
  # The library is its C files; its own builds make the command-line tool.
  local file
  for file in jbig2_arith jbig2_arith_int jbig2_arith_iaid jbig2_huffman jbig2_hufftab jbig2_segment jbig2_page \
    jbig2_symbol_dict jbig2_text jbig2_halftone jbig2_generic jbig2_refinement jbig2_mmr jbig2_image jbig2; do
    "$CC" -O2 -DHAVE_STDINT_H -c "src/$file.c" -o "$file.o"
  done
  "$AR" rcs "$prefix/lib/libjbig2dec.a" ./*.o
  install -m644 src/jbig2.h "$prefix/include/"
  write_pc jbig2dec -ljbig2dec
}

build_mujs() {
  make -C src -j"$jobs" CC="$CC" AR="$AR" build=release static
  install -m644 src/build/release/libmujs.a "$prefix/lib/"
  install -m644 src/mujs.h "$prefix/include/"
  write_pc mujs -lmujs
}

build_libisal() {
  # isa-l's own makefile knows MinGW; its assembly is built with nasm.
  make -C src -f Makefile.unx -j"$jobs" arch=mingw CC="$CC" AR="$AR" AS=nasm lib
  install -m644 src/bin/isa-l.a "$prefix/lib/libisal.a"
  mkdir -p "$prefix/include/isa-l"
  install -m644 src/include/*.h "$prefix/include/isa-l/"
  write_pc libisal -lisal
}

build_libzip() {
  cmake_build src -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}

build_libxml2() {
  # Only the reader the converter's tests check documents with.
  cmake_build src -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF \
    -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_TESTS=OFF \
    -DLIBXML2_WITH_PROGRAMS=OFF
  # Its own pkg-config file, where it writes one, does not say that it is static.
  write_pc libxml-2.0 "-lxml2 -lws2_32 -lbcrypt" "-I\${prefix}/include/libxml2 -DLIBXML_STATIC"
}

build_qpdf() {
  # qpdf names Windows' advapi32 as MSVC spells it, which a case-sensitive
  # file system does not find.
  sed -i 's/\bAdvapi32\b/advapi32/g' src/CMakeLists.txt src/libqpdf/CMakeLists.txt
  # qpdf's own cryptography: no TLS library to cross-build.
  cmake_build src -DBUILD_STATIC_LIBS=ON -DREQUIRE_CRYPTO_NATIVE=ON -DUSE_IMPLICIT_CRYPTO=OFF -DBUILD_DOC=OFF \
    -DINSTALL_EXAMPLES=OFF -DINSTALL_MANUAL=OFF
}

build_mupdf() {
  cd src
  # The fonts MuPDF builds in, made as Debian's build makes them (its
  # sources leave them out): links to the system's font packages, the URW
  # and SIL Type 1 fonts turned into CFF by afdko's tx. Debian takes its
  # emoji font from TeX Live, too large to install for this: without it the
  # Noto symbol fonts are left out as well, as one switch covers them.
  bash debian/replace-fonts.sh
  find resources/fonts -xtype l -delete
  local tofu=""
  [ -e resources/fonts/noto/NotoEmoji-Regular.ttf ] || tofu="-DTOFU_SYMBOL"
  mkdir -p source/pdf/cmaps
  sh scripts/runcmapdump.sh
  # The converter reads PDF alone, never HTML: MuPDF's HTML5 parser is left
  # out and with it the gumbo library (whose Debian sources this archive does
  # not always serve). A call of it fails as MuPDF reports any failure.
  awk '
    /^#include <gumbo.h>/ { next }
    /^struct mem_gumbo \{/ { print "#if 0 /* HTML5 parser left out */"; skipping = 1 }
    skipping && /^fz_xml \*fz_xml_find_dfs\(/ {
      print "#endif"
      print "fz_xml *\nfz_parse_xml_from_html5(fz_context *ctx, fz_buffer *buf)\n{"
      print "\tfz_throw(ctx, FZ_ERROR_GENERIC, \"this build of MuPDF has no HTML5 parser\");\n}\n"
      skipping = 0
    }
    { print }
  ' source/fitz/xml.c >xml.c.new && mv xml.c.new source/fitz/xml.c
  local -a flags=(
    OS=MINGW build=release verbose=yes CC="$CC" CXX="$CXX" AR="$AR" LD="$triplet-ld" RANLIB="$RANLIB"
    USE_SYSTEM_LIBS=yes USE_SYSTEM_MUJS=yes USE_SYSTEM_GUMBO=yes SYS_GUMBO_LIBS= USE_SYSTEM_LCMS2=yes SYS_LCMS2_LIBS=
    HAVE_OBJCOPY=yes HAVE_X11=no HAVE_GLUT=no HAVE_CURL=no
    "OBJCOPY_CMD=\$(MKTGTDIR) ; $triplet-ld -r -b binary -o \$@ \$<"
    XCFLAGS="-DFZ_ENABLE_ICC=0 -DOPJ_STATIC $tofu $(pkg-config --cflags freetype2 harfbuzz libjpeg libopenjp2 zlib jbig2dec mujs)"
  )
  # OPJ_STATIC: OpenJPEG is the static library, not its DLL.
  make -j"$jobs" "${flags[@]}" libs
  install -m644 build/release/libmupdf.a build/release/libmupdf-third.a "$prefix/lib/"
  cp -r include/mupdf "$prefix/include/"
}

build libjpeg_turbo libjpeg-turbo
build libpng libpng1.6
build openjpeg openjpeg2
build freetype freetype
build harfbuzz harfbuzz
build jbig2dec jbig2dec
build mujs mujs
build libisal libisal
build libzip libzip
build libxml2 libxml2
build qpdf qpdf
build mupdf mupdf

echo "$prefix"
