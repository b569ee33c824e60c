#!/usr/bin/env bash
# play-web.sh: installs what is missing, builds the game page and serves it on http://127.0.0.1:8000/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh web-play
export NODE_PATH=/usr/share/nodejs  # emscripten's own node modules, whatever node is first on PATH
# Said only when there is something to build.
say="Building the game page"
[ -f build/web/CMakeCache.txt ] || say="$say (the first time takes about a minute)"
/usr/bin/python3 -B scripts/build.py web --target pimbolo_site --say "$say" -DBUILD_TESTING=OFF
port=${PIMBOLO_PORT:-8000}
# The server names its address only once it listens; a busy port is one line and status 1.
exec /usr/bin/python3 web/serve.py build/web/site "$port" \
    --say 'Pimbolo is at {} (open it in a browser; Ctrl+C stops the server)' 
