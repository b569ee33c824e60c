#!/usr/bin/env bash
# test-web.sh: the web stage of the tests: builds the game page, runs the rules' tests as WebAssembly
# under node, then the page's tests in headless browsers; ends with "N passed, N failed". It prints
# a line for each step and the names of failed tests; the build's and the tests' own output go to
# logs in build/web. Browser profiles and scratch folders go in TMPDIR, and are removed again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh web
export NODE_PATH=/usr/share/nodejs  # emscripten's own node modules, whatever node is first on PATH
jobs=$(nproc)

echo "== the page's test tools (npm ci, pinned by tests/web/package-lock.json)"
(cd tests/web && npm ci --no-audit --no-fund --no-progress --loglevel=error >/dev/null)

echo "== the game page, built with emscripten"
mkdir -p build/web
log=build/web/test-build.log
{ cmake --preset web -DBUILD_TESTING=ON && cmake --build --preset web -j "$jobs"; } >"$log" 2>&1 ||
    { tail -n 60 "$log" >&2; echo "FAIL: the web build failed; its log is $log" >&2; echo "0 passed, 1 failed"; exit 1; }

passed=0
failed=0
echo "== the rules' tests as WebAssembly under node"
core_log=build/web/core-tests.log
if ctest --preset web -LE browser -j "$jobs" >"$core_log" 2>&1; then core_ok=1; else core_ok=0; fi
summary=$(grep -E '^[0-9]+% tests passed' "$core_log" || true)
echo "${summary:-no ctest summary; see $core_log}"
total=$(sed -nE 's/.* out of ([0-9]+)$/\1/p' <<<"$summary")
bad=$(sed -nE 's/.*, ([0-9]+) tests failed out of.*/\1/p' <<<"$summary")
passed=$((passed + ${total:-0} - ${bad:-0}))
failed=$((failed + ${bad:-0}))
if [ "$core_ok" -eq 0 ]; then
    grep -E 'Failed|\*\*\*' "$core_log" | head -n 40 >&2 || true
    [ -n "$summary" ] || failed=$((failed + 1))
fi

echo "== the page in headless Chromium and Firefox"
browser_log=build/web/browser-tests.tap
readable_log=build/web/browser-tests.log
export PIMBOLO_SITE=$PWD/build/web/site PIMBOLO_FACTS=$PWD/build/web/web/generated/facts.json
set +e
# Node's own reporters: the readable one to a log, TAP for the counts.
node --test --test-concurrency=1 --test-reporter=spec --test-reporter-destination="$readable_log" \
    --test-reporter=tap --test-reporter-destination="$browser_log" tests/web/*.test.mjs
node_status=$?
set -e
page_passed=$(sed -nE 's/^# pass ([0-9]+)$/\1/p' "$browser_log")
page_failed=$(sed -nE 's/^# fail ([0-9]+)$/\1/p' "$browser_log")
# A test that never ran (a browser that would not start cancels its suite) is no pass.
page_cancelled=$(sed -nE 's/^# cancelled ([0-9]+)$/\1/p' "$browser_log")
page_skipped=$(sed -nE 's/^# skipped ([0-9]+)$/\1/p' "$browser_log")
page_failed=$((${page_failed:-0} + ${page_cancelled:-0}))
[ -n "$page_passed" ] || page_failed=$((page_failed + 1))
[ "$node_status" -eq 0 ] || [ "$page_failed" -gt 0 ] || page_failed=1
echo "${page_passed:-0} page tests passed, $page_failed failed, ${page_skipped:-0} skipped where a browser lacks the means; see $readable_log"
if [ "$page_failed" -gt 0 ]; then
    # The readable report ends with a list of each failed test and its error.
    sed -n '/^✖ failing tests:/,$p' "$readable_log" | head -n 80 >&2
fi
passed=$((passed + ${page_passed:-0}))
failed=$((failed + ${page_failed:-0}))

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
