#!/usr/bin/env bash
# play.sh: installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh play
# The compiler's progress goes to a log, shown only if the build fails.
mkdir -p build/release
log=build/release/play-build.log
echo "Building the game (the first time takes about a minute)"
{ cmake --preset release -DBUILD_TESTING=OFF && cmake --build --preset release --target pimbolo -j "$(nproc)"; } >"$log" 2>&1 ||
    { tail -n 60 "$log" >&2; echo "FAIL: the build failed; its log is $log" >&2; exit 1; }
echo "Starting Pimbolo"
exec build/release/qt/pimbolo
