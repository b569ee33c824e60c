#!/usr/bin/env bash
# test-web.sh: the web stage of the tests: builds the game page, runs the rules' tests as WebAssembly
# under node, then the page's tests in headless browsers. It prints a line for each step, the counts
# from each part's JUnit report and the names of failed tests; the build's and the tests' own output
# go to logs in build/web. Browser profiles and scratch folders go in TMPDIR, and are removed again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh web
export NODE_PATH=/usr/share/nodejs  # emscripten's own node modules, whatever node is first on PATH

echo "== the page's test tools (npm ci, pinned by tests/web/package-lock.json)"
(cd tests/web && npm ci --no-audit --no-fund --no-progress --loglevel=error >/dev/null)

echo "== the game page, built with emscripten"
/usr/bin/python3 -B scripts/build.py web -DBUILD_TESTING=ON

status=0
echo "== the rules' tests as WebAssembly under node"
/usr/bin/python3 -B scripts/junit.py --ctest web -LE browser || status=1

echo "== the page in headless Chromium and Firefox"
export PIMBOLO_SITE=$PWD/build/web/site PIMBOLO_FACTS=$PWD/build/web/facts.json
report=build/web/page-junit.xml readable_log=build/web/browser-tests.log
rm -f "$report"
# Node's TAP to a log for a person to read, and a JUnit report for the counts, written by the tests'
# own reporter (node's has one only from 20.10); a test that is skipped is one a browser lacks the
# means for. The summary names each failed test with the start of its error; the log has the rest.
node --test --test-concurrency=1 --test-reporter=tap --test-reporter-destination="$readable_log" \
    --test-reporter="file://$PWD/tests/web/junit-reporter.mjs" --test-reporter-destination="$report" \
    tests/web/*.test.mjs || status=1
/usr/bin/python3 -B scripts/junit.py --what "the page's tests (see $readable_log)" "$report" || status=1
exit "$status"
