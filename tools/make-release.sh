#!/usr/bin/env bash
# Makes the files of a release of this checkout, all in one folder:
#
#   VexaPDFReader_{version}_x64_Lite_Setup.exe   the per-user installer that the
#                                                updater starts
#   VexaPDF.update.json                          its manifest, signed with the
#                                                release key
#   vexa-pdf-reader_{version}_amd64.deb          the Debian package
#
# The programs in them accept later releases signed with the same key. The
# key is a file of its own that stays out of the repository; --new-key makes
# one and prints its public half.
#
#   tools/make-release.sh --key FILE [--out DIR] [--build DIR] [-- CMAKE_SETTING...]
#   tools/make-release.sh --new-key FILE [--build DIR]
#
# Defaults: --build build-release, --out build-release/release. Settings after
# "--" go to CMake as they are (tests name their own feed with them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-release"
out=""
key=""
new_key=""
settings=()

usage() {
  sed -n 's/^#   //p' "$0" >&2
  exit 2
}
while (($#)); do
  case "$1" in
    --key) key="${2:?}"; shift 2 ;;
    --new-key) new_key="${2:?}"; shift 2 ;;
    --out) out="${2:?}"; shift 2 ;;
    --build) build="${2:?}"; shift 2 ;;
    --) shift; settings=("$@"); break ;;
    *) usage ;;
  esac
done
[ -n "$key" ] || [ -n "$new_key" ] || usage
build="$(mkdir -p "$build" && cd "$build" && pwd)"
out="${out:-$build/release}"

"$root/tools/install-deps.sh"

# Debian's build flags, hardening included, as a Debian package would have.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags="$(dpkg-buildflags --get CPPFLAGS)"
configure() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEXA_BUILD_TESTS=OFF \
    -DCMAKE_C_FLAGS="$cppflags $(dpkg-buildflags --get CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$cppflags $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    "$@" "${settings[@]}" >/dev/null
}
configure
cmake --build "$build" -j"$(nproc)" --target release_manifest >/dev/null
signer="$build/tools/release_manifest"

if [ -n "$new_key" ]; then
  "$signer" new-key "$new_key"
  echo "New release key in $new_key. Its public key (VEXA_UPDATE_PUBLIC_KEY):"
  "$signer" public-key "$new_key"
  exit 0
fi

[ -f "$key" ] || { echo "make-release: no key file $key" >&2; exit 1; }
if git -C "$root" ls-files --error-unmatch -- "$(realpath "$key")" >/dev/null 2>&1; then
  echo "make-release: $key is part of the repository; a release key must never be" >&2
  exit 1
fi
public_key="$("$signer" public-key "$key")"
version="$(node -p 'require(process.argv[1]).version' "$root/package.json")"
installer_name="VexaPDFReader_${version}_x64_Lite_Setup.exe"

configure -DVEXA_UPDATE_PUBLIC_KEY="$public_key"
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)

# The installer: its script, then the installed tree (the command link
# excepted, which the script makes itself) as a compressed archive.
stage="$build/release-stage"
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
payload="$build/release-payload.tar.gz"
tar -C "$stage" --owner=0 --group=0 --numeric-owner -czf "$payload" lib share
header="$build/release-header.sh"
sed -e "s/@VERSION@/$version/g" -e "s/@PAYLOAD_SHA256@/$(sha256sum "$payload" | cut -d ' ' -f 1)/" \
  "$root/packaging/user-installer.sh" >"$header"
sed -i "s/@PAYLOAD_LINE@/$(($(wc -l <"$header") + 1))/" "$header"

mkdir -p "$out"
cat "$header" "$payload" >"$out/$installer_name"
chmod 755 "$out/$installer_name"
"$signer" sign "$key" "$out/$installer_name" "$version" "$out/VexaPDF.update.json"
cp "$build/vexa-pdf-reader_${version}_amd64.deb" "$out/"
rm -rf "$stage" "$payload" "$header"

echo "Release $version in $out:"
(cd "$out" && ls -l "$installer_name" VexaPDF.update.json "vexa-pdf-reader_${version}_amd64.deb")
