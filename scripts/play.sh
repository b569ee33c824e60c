#!/usr/bin/env bash
# play.sh: installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh play
# The compiler's progress goes to a log, shown only if the build fails; the line is said only when
# there is something to build.
say="Building the game"
[ -f build/release/CMakeCache.txt ] || say="$say (the first time takes about a minute)"
/usr/bin/python3 -B scripts/build.py release --target pimbolo --say "$say" -DBUILD_TESTING=OFF
echo "Starting Pimbolo"
# Qt keeps a runtime folder. Where the session has none (root on a console, a container), the game
# gets one of its own for this run rather than leaving Qt's fallback in /tmp.
if [ -d "${XDG_RUNTIME_DIR:-}" ]; then
    exec build/release/qt/pimbolo
fi
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
build/release/qt/pimbolo
