#!/usr/bin/env bash
# screenshot.sh: builds the game, starts it on a private virtual screen with a window manager and
# saves what a player would see: scripts/screenshot.sh [OUT.png] [SECONDS]
set -euo pipefail
out=$(realpath -m "${1:-pimbolo.png}")  # relative to where the command was given
wait_s=${2:-2}
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh screenshot
/usr/bin/python3 -B scripts/build.py release --target pimbolo -DBUILD_TESTING=OFF

source scripts/screen.sh
start_screen
start_wm
build/release/qt/pimbolo >"$work/game.log" 2>&1 &
pids+=($!)
wait_window '^Pimbolo' 20 >/dev/null ||
    { cat "$work/game.log" >&2; echo "FAIL: the game showed no window" >&2; exit 1; }
sleep "$wait_s"
import -window root "$out"
echo "saved $out"
