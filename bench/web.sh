#!/usr/bin/env bash
# web.sh: builds the game page and measures its budgets in headless Chromium (bench/web.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh web
export NODE_PATH=/usr/share/nodejs  # emscripten's own node modules, whatever node is first on PATH
[ -d tests/web/node_modules/puppeteer-core ] || (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
mkdir -p build/web
log=build/web/bench-build.log
{ cmake --preset web && cmake --build --preset web --target pimbolo_site -j "$(nproc)"; } >"$log" 2>&1 ||
    { tail -n 60 "$log" >&2; echo "FAIL: the build failed; its log is $log" >&2; exit 1; }
exec node bench/web.mjs "$@"
