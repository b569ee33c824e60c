#!/usr/bin/env bash
# play.sh: installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh play
cmake --preset release -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset release --target pimbolo
exec build/release/qt/pimbolo
