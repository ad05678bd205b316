#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64 (their libraries from
# tools/windows-deps.sh) and runs their tests under Wine, in a Wine prefix of
# its own. Prints "windows: N passed, M failed" last.
#   tools/test-windows.sh
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VEXA_WINDOWS_BUILD_DIR:-$root/build-windows}"
logs="$build/test-logs"
jobs="${VEXA_JOBS:-3}"
corpus="${VEXA_CORPUS_DIR:-$root/../shared/corpus}"
mkdir -p "$logs"
# The prefix stays out of the checkout: its drive Z: is a link to /, and
# tools that walk the checkout (the page's test server watches it) would walk
# the whole file system.
export WINEPREFIX="${VEXA_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/vexa-windows/wine}" WINEDEBUG=-all
# No Mono or Gecko installer dialogs: nothing here needs .NET or a browser.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"

passed=0
failed=0
count() { passed=$((passed + ${1:-0})); failed=$((failed + ${2:-0})); }

# CTest's summary line in `log`, counted; a run that ends without one fails.
count_ctest() {
  local status="$1" log="$2" total failed_count
  read -r total failed_count < <(sed -nE 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\2 \1/p' "$log" | tail -1)
  count $(( ${total:-0} - ${failed_count:-0} )) "${failed_count:-0}"
  [ "$status" -eq 0 ] || [ "${failed_count:-0}" -gt 0 ] || count 0 1
}

prepare_wine() {
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  "$wine" wineboot -i >"$logs/wineboot.log" 2>&1
  "$wineserver" -w
}

# The converter: its test suite built for Windows and run under Wine on the
# corpus, then the same jobs through the Linux build and the Windows build,
# compared.
converter_part() {
  echo "== converter for Windows (cross-built, tested under Wine)"
  local prefix
  if ! prefix="$("$root/tools/windows-deps.sh" all | tail -n 1)"; then
    count 0 1
    return
  fi
  local out="$build/converter"
  if ! { cmake -S "$root/converter" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DVEXA_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_CORPUS_DIR="$corpus" >/dev/null &&
    cmake --build "$out" -j"$jobs"; } >"$logs/converter-build.log" 2>&1; then
    tail -n 30 "$logs/converter-build.log"
    count 0 1
    return
  fi
  (cd "$out" && ctest -j"$jobs" --output-on-failure --timeout 900) 2>&1 | tee "$logs/converter-ctest.log"
  count_ctest "${PIPESTATUS[0]}" "$logs/converter-ctest.log"

  echo "== converter: Linux build against Windows build"
  local linux="${VEXA_BUILD_DIR:-$root/build-test}/converter/vexa-converter"
  if [ ! -x "$linux" ]; then
    linux="$build/linux-converter/converter/vexa-converter"
    { cmake -S "$root/converter" -B "$build/linux-converter" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVEXA_BUILD_TESTS=OFF >/dev/null && cmake --build "$build/linux-converter" -j"$jobs" --target vexa-converter; } \
      >"$logs/linux-converter-build.log" 2>&1 || { count 0 1; return; }
  fi
  python3 "$root/converter/tests/compare_builds.py" --linux "$linux" --windows "$out/converter/vexa-converter.exe" \
    --wine "$wine" --corpus "$corpus" 2>&1 | tee "$logs/converter-compare.log"
  local line
  line="$(sed -nE 's/^compare: ([0-9]+) passed, ([0-9]+) failed$/\1 \2/p' "$logs/converter-compare.log")"
  if [ -n "$line" ]; then count $line; else count 0 1; fi
}

prepare_wine
converter_part
"$wineserver" -k 2>/dev/null || true
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
