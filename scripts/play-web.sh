#!/usr/bin/env bash
# play-web.sh: installs what is missing, builds the game page and serves it on http://127.0.0.1:8000/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh web-play
export NODE_PATH=/usr/share/nodejs  # emscripten's own node modules, whatever node is first on PATH
mkdir -p build/web
log=build/web/play-build.log
echo "Building the game page (the first time takes about a minute)"
{ cmake --preset web -DBUILD_TESTING=OFF && cmake --build --preset web --target pimbolo_site -j "$(nproc)"; } >"$log" 2>&1 ||
    { tail -n 60 "$log" >&2; echo "FAIL: the build failed; its log is $log" >&2; exit 1; }
port=${PIMBOLO_PORT:-8000}
# The server names its address only once it listens; a busy port is one line and status 1.
exec /usr/bin/python3 web/serve.py build/web/site "$port" \
    --say 'Pimbolo is at {} (open it in a browser; Ctrl+C stops the server)' 
