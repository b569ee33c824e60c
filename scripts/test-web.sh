#!/usr/bin/env bash
# test-web.sh: the web stage of the tests: builds the game page, runs the rules' tests as WebAssembly
# under node, then the page's tests in headless browsers. It prints a line for each step, the counts
# from each part's JUnit report and the names of failed tests; the build's and the tests' own output
# go to logs in build/web. Browser profiles and scratch folders go in TMPDIR, and are removed again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh web
export NODE_PATH=/usr/share/nodejs  # emscripten's own node modules, whatever node is first on PATH

status=0
# Only the browsers' part needs them: where npm fails (its registry out of reach, a setting it
# lacks), the rules' tests still run, and the stage fails.
echo "== the page's test tools (npm ci, pinned by tests/web/package-lock.json)"
tools=yes
/usr/bin/python3 -B scripts/npm.py tests/web build/web-npm-ci.log || { tools=no; status=1; }

echo "== the game page, built with emscripten"
/usr/bin/python3 -B scripts/build.py web -DBUILD_TESTING=ON

echo "== the rules' tests as WebAssembly under node"
/usr/bin/python3 -B scripts/junit.py --ctest web -LE browser || status=1

echo "== the page in headless Chromium and Firefox"
if [ "$tools" = no ]; then
    echo "FAIL: the page's tests did not run: npm could not install their tools" >&2
    exit 1
fi
report=build/web/page-junit.xml readable_log=build/web/browser-tests.log
rm -f "$report"
# Through ctest, which starts the page's server (a fixture) before the tests and ends it after them.
# Node's TAP goes to a log for a person to read, and a JUnit report for the counts; a test that is
# skipped is one a browser lacks the means for. The summary names each failed test with the start
# of its error; the log has the rest.
if ! ctest --preset web -L browser >build/web/browser-ctest.log 2>&1; then
    status=1
    if [ ! -s "$report" ]; then
        echo "FAIL: the page's tests did not finish; ctest's output:" >&2
        tail -n 40 build/web/browser-ctest.log >&2
        # Where they stopped: the last test that ended, and any that failed before.
        echo "the end of $readable_log:" >&2
        tail -n 40 "$readable_log" >&2 || true
        grep -n '^ *not ok' "$readable_log" >&2 || true
    fi
fi
/usr/bin/python3 -B scripts/junit.py --what "the page's tests (see $readable_log)" "$report" || status=1
exit "$status"
