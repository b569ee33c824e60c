#!/usr/bin/env bash
# play-windows.sh: cross-builds Pimbolo.exe and starts it under Wine on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target Pimbolo
export WINEPREFIX="${WINEPREFIX:-$PWD/build/mingw/wineprefix}" WINEDEBUG=-all
bash scripts/wine-prefix.sh
exec wine build/mingw/win32/Pimbolo.exe
