#!/usr/bin/env bash
# screenshot.sh: builds the game, starts it on a private virtual screen with a window manager and
# saves what a player would see: scripts/screenshot.sh [OUT.png] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-pimbolo.png}")
wait_s=${2:-2}
bash scripts/install-deps.sh test
cmake --preset release -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset release --target pimbolo >/dev/null
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    openbox & wm=$!
    sleep 1
    build/release/qt/pimbolo & game=$!
    sleep "$1"
    import -window root "$2"
    kill "$game" "$wm"
' _ "$wait_s" "$out"
echo "saved $out"
