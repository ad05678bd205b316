#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64 (their libraries from
# tools/windows-deps.sh, cached) and runs their tests under Wine, in a Wine
# prefix of their own (VEXA_WINE_PREFIX, else beside the libraries' cache,
# outside the checkout: a prefix's drive Z: is a link to /, which tools
# that walk the checkout, such as the page's file watcher, would follow): the host's Windows platform layer
# and updater (the updater's against the Linux test server), then the
# converter, whose outputs are compared with the Linux build's. Windows opens
# a window for the single-instance receiver, so Wine runs on a virtual X
# display. Prints "windows: N passed, M failed" last.
#   tools/test-windows.sh
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VEXA_WINDOWS_BUILD_DIR:-$root/build-windows}"
logs="$build/test-logs"
jobs="${VEXA_JOBS:-3}"
corpus="${VEXA_CORPUS_DIR:-$root/../shared/corpus}"
mkdir -p "$logs"
export WINEPREFIX="${VEXA_WINE_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/vexa-windows/wine-prefix}" WINEDEBUG=-all
# No Mono or Gecko installer dialogs: nothing here needs .NET or a browser.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Debian keeps the 64-bit loader out of PATH.
export PATH="/usr/lib/wine:$PATH"
wine="$(command -v wine64)"
wineserver="$(command -v wineserver)"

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

# GoogleTest's closing lines of one test program run under Wine, counted; a
# program that ends without them (it crashed or would not start) is one failure.
run_gtest() {
  local name="$1" program="$2" log="$logs/$1.log" status ok bad
  echo "== $name"
  (cd "$(dirname "$program")" && timeout 600 "$wine" "$program") 2>&1 | tr -d '\r' >"$log"
  status=${PIPESTATUS[0]}
  grep -E '^\[  (FAILED|PASSED) ' "$log"
  ok=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' "$log" | tail -1)
  bad=$(sed -nE 's/^\[  FAILED  \] ([0-9]+) tests?, listed below:$/\1/p' "$log" | tail -1)
  if [ -z "$ok" ] && [ -z "$bad" ]; then
    tail -20 "$log"
    count 0 1
    return
  fi
  count "${ok:-0}" "${bad:-0}"
  [ "$status" -eq 0 ] || [ "${bad:-0}" -gt 0 ] || count 0 1
}

prepare_wine() {
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  "$wine" wineboot -i >"$logs/wineboot.log" 2>&1
  "$wineserver" -w
}

# One virtual display for the whole run: Wine's desktop process keeps the
# display it started on, so every program of the prefix must share it.
start_display() {
  local ready
  exec {ready}<> <(:)
  Xvfb -displayfd "$ready" -screen 0 640x480x24 -nolisten tcp >"$logs/xvfb.log" 2>&1 &
  display_pid=$!
  read -r -t 30 -u "$ready" display_number || { echo "Xvfb did not start"; return 1; }
  exec {ready}>&-
  export DISPLAY=":$display_number"
}
stop() {
  "$wineserver" -k >/dev/null 2>&1
  [ -n "${display_pid:-}" ] && kill "$display_pid" 2>/dev/null
}
trap stop EXIT

# Folders and links that the tests cannot make from inside Wine, which shows
# the host's links but makes none of its own.
prepare_links() {
  local links="$build/test-links"
  rm -rf "$links" && mkdir -p "$links/real"
  printf '%%PDF-1.7\n' >"$links/real/a.pdf"
  ln -s real/a.pdf "$links/link.pdf"
  ln -s real "$links/linked"
  VEXA_TEST_LINKS="$("$wine" winepath -w "$links" 2>/dev/null)"
  export VEXA_TEST_LINKS
}

# The Linux test server that the updater's tests under Wine fetch from: the
# same HTTPS server as the Linux tests', from the Linux test build that
# tools/test.sh names in VEXA_BUILD_DIR, else from a small Linux build of
# its own.
feed_server() {
  local linux="${VEXA_BUILD_DIR:-$build/linux}"
  if [ ! -f "$linux/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_BUILD_TESTS=ON -DVEXA_BUILD_PAGE=OFF \
      -DVEXA_UPDATE_FEED_HOST=localhost >/dev/null || return 1
  fi
  cmake --build "$linux" -j"$jobs" --target vexa_test_feed_server >/dev/null || return 1
  echo "$linux/src/update/vexa_test_feed_server"
}

update_part() {
  local server folder port
  echo "== updater for Windows against the Linux test server"
  if ! server="$(feed_server 2>"$logs/feed-build.log")"; then
    tail -30 "$logs/feed-build.log"
    count 0 1
    return
  fi
  folder="$build/test-feed"
  rm -rf "$folder" && mkdir -p "$folder"
  coproc FEED { exec "$server" "$folder" "$build/src/update/windows/vexa_test_installer.exe"; }
  if ! read -r -t 30 port <&"${FEED[0]}"; then
    echo "the test server did not start"
    count 0 1
    return
  fi
  if ! "$wine" "$build/src/update/windows/vexa_trust_test_ca.exe" "$("$wine" winepath -w "$folder/test-authority.pem")"; then
    echo "the test authority could not be trusted"
    count 0 1
  fi
  VEXA_TEST_FEED_PORT="$port" run_gtest update "$build/src/update/windows/vexa_update_windows_tests.exe"
  exec {FEED[1]}>&-
  wait "$FEED_PID"
}

host_part() {
  local prefix
  echo "== Windows libraries (tools/windows-deps.sh base)"
  prefix="$("$root/tools/windows-deps.sh" base | tail -1)" || { count 0 1; return; }
  echo "== host for Windows (mingw-w64)"
  if ! { cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
           -DVEXA_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_BUILD_TESTS=ON \
           -DVEXA_TEST_AUTOMATION=ON -DVEXA_UPDATE_FEED_HOST=localhost &&
         cmake --build "$build" -j"$jobs"; } >"$logs/host-build.log" 2>&1; then
    tail -30 "$logs/host-build.log"
    echo "the Windows host build failed"
    count 0 1
    return
  fi
  prepare_links
  run_gtest common "$build/common/vexa_common_tests.exe"
  run_gtest core "$build/src/core/vexa_core_tests.exe"
  run_gtest platform "$build/src/platform/windows/vexa_platform_tests.exe"
  update_part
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

# A server of this prefix left from an earlier run holds a display that is gone.
"$wineserver" -k >/dev/null 2>&1
start_display || count 0 1
prepare_wine
host_part
converter_part

echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
