#!/usr/bin/env bash
# Builds a test build (automation compiled in) and runs every test: the page's
# lint (ESLint and Prettier), the host's and the converter's (CTest), the same
# again in a second build with AddressSanitizer and UndefinedBehaviorSanitizer
# (Clang) together with a short run of every fuzz target, the page's in a real
# Chromium (Vitest), and the desktop program end to end in a real window under
# Xvfb (node:test).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-test"
sanitized="$root/build-sanitize"
logs="$build/test-logs"
# Each fuzz target runs this long in every test run.
fuzz_seconds="${VEXA_FUZZ_SECONDS:-20}"
"$root/tools/install-deps.sh" || exit 1

# The program checks its release feed shortly after it starts; the test build
# names a feed on this machine so that test runs never ask the public one.
configure() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_BUILD_TESTS=ON -DVEXA_TEST_AUTOMATION=ON \
    -DVEXA_UPDATE_FEED_HOST=localhost "$@" >/dev/null
}
configure || exit 1
# The test build accepts releases signed with a throwaway key, made here the
# first time and kept in the build folder, never in the repository; the
# release tests sign with it.
key="$build/release-test.key"
cmake --build "$build" -j"$(nproc)" --target release_manifest >/dev/null || exit 1
[ -f "$key" ] || "$build/tools/release_manifest" new-key "$key" || exit 1
configure -DVEXA_UPDATE_PUBLIC_KEY="$("$build/tools/release_manifest" public-key "$key")" || exit 1
cmake --build "$build" -j"$(nproc)" || exit 1
mkdir -p "$logs"

passed=0
failed=0
count() { passed=$((passed + ${1:-0})); failed=$((failed + ${2:-0})); }

# Each lint counts as one check: passed when it finds nothing.
lint() {
  (cd "$root" && "$@") 2>&1 | tee -a "$logs/lint.log"
  if [ "${PIPESTATUS[0]}" -eq 0 ]; then count 1 0; else count 0 1; fi
}
echo "== page lint (ESLint, Prettier)"
: >"$logs/lint.log"
lint npx eslint --max-warnings 0 ui
lint npx prettier --check ui

# CTest's summary line in `log`, counted.
count_ctest() {
  local status="$1" log="$2" total failed_count
  read -r total failed_count < <(sed -nE 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\2 \1/p' "$log" | tail -1)
  count $(( ${total:-0} - ${failed_count:-0} )) "${failed_count:-0}"
  [ "$status" -eq 0 ] || [ "${failed_count:-0}" -gt 0 ] || count 0 1
}

echo "== host and converter (CTest)"
(cd "$build" && ctest -j"$(nproc)" --output-on-failure --timeout 600) 2>&1 | tee "$logs/ctest.log"
count_ctest "${PIPESTATUS[0]}" "$logs/ctest.log"

echo "== host and converter with ASan and UBSan (CTest), and every fuzz target for ${fuzz_seconds} s"
if CC=clang-19 CXX=clang++-19 cmake -S "$root" -B "$sanitized" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_BUILD_TESTS=ON \
    -DVEXA_BUILD_PAGE=OFF -DVEXA_FUZZ=ON -DVEXA_UPDATE_FEED_HOST=localhost >"$logs/sanitize-build.log" 2>&1 &&
  cmake --build "$sanitized" -j"$(nproc)" >>"$logs/sanitize-build.log" 2>&1; then
  (cd "$sanitized" && ctest -j"$(nproc)" --output-on-failure --timeout 600) 2>&1 | tee "$logs/ctest-sanitize.log"
  count_ctest "${PIPESTATUS[0]}" "$logs/ctest-sanitize.log"
  python3 "$root/bench/fuzz/run.py" --build "$sanitized" --seconds "$fuzz_seconds" --parallel 2 2>&1 | tee "$logs/fuzz.log"
  status=${PIPESTATUS[0]}
  read -r fuzz_passed fuzz_failed < <(sed -nE 's/^fuzz: ([0-9]+) passed, ([0-9]+) failed$/\1 \2/p' "$logs/fuzz.log" | tail -1)
  count "${fuzz_passed:-0}" "${fuzz_failed:-0}"
  [ "$status" -eq 0 ] || [ "${fuzz_failed:-0}" -gt 0 ] || count 0 1
else
  tail -30 "$logs/sanitize-build.log"
  echo "the sanitizer build failed"
  count 0 1
fi

echo "== page (Vitest in Chromium)"
(cd "$root" && npx vitest run --reporter=default --reporter=json --outputFile.json="$logs/vitest.json") 2>&1 | tee "$logs/vitest.log"
status=${PIPESTATUS[0]}
read -r vitest_passed vitest_failed < <(node -e '
  try { const r = require(process.argv[1]); console.log(r.numPassedTests, r.numFailedTests) } catch { console.log(0, 0) }' "$logs/vitest.json")
count "$vitest_passed" "$vitest_failed"
[ "$status" -eq 0 ] || [ "$vitest_failed" -gt 0 ] || count 0 1

echo "== desktop program end to end (node:test, Xvfb, WebKitWebDriver)"
(cd "$root" && VEXA_BUILD_DIR="$build" node --test --test-reporter=tap --test-concurrency=2 tests/e2e/) 2>&1 | tee "$logs/e2e.log"
status=${PIPESTATUS[0]}
e2e_passed=$(sed -nE 's/^# pass ([0-9]+)$/\1/p' "$logs/e2e.log" | tail -1)
e2e_failed=$(sed -nE 's/^# fail ([0-9]+)$/\1/p' "$logs/e2e.log" | tail -1)
count "${e2e_passed:-0}" "${e2e_failed:-0}"
[ "$status" -eq 0 ] || [ "${e2e_failed:-0}" -gt 0 ] || count 0 1

# Debian keeps wine64 out of the PATH.
if command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ]; then
  echo "== Windows build under Wine"
  VEXA_BUILD_DIR="$build" "$root/tools/test-windows.sh" 2>&1 | tee "$logs/windows.log"
  status=${PIPESTATUS[0]}
  read -r windows_passed windows_failed < <(sed -nE 's/^windows: ([0-9]+) passed, ([0-9]+) failed$/\1 \2/p' "$logs/windows.log" | tail -1)
  count "${windows_passed:-0}" "${windows_failed:-0}"
  [ "$status" -eq 0 ] || [ "${windows_failed:-0}" -gt 0 ] || count 0 1
fi

echo
echo "all: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
