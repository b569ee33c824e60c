#!/usr/bin/env bash
# web.sh: builds the game page and measures its budgets in headless Chromium (bench/web.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh web
export NODE_PATH=/usr/share/nodejs  # emscripten's own node modules, whatever node is first on PATH
[ -d tests/web/node_modules/puppeteer-core ] || (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
/usr/bin/python3 -B scripts/build.py web --target pimbolo_site
exec node bench/web.mjs "$@"
