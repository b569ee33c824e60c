#!/usr/bin/env bash
# play-windows.sh: cross-builds Pimbolo.exe and starts it under Wine on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows
# The compiler's progress goes to a log, shown only if the build fails; the line is said only when
# there is something to build.
say="Building Pimbolo.exe"
[ -f build/mingw/CMakeCache.txt ] || say="$say (the first time takes about a minute)"
/usr/bin/python3 -B scripts/build.py mingw --target Pimbolo --say "$say"
export WINEPREFIX="${WINEPREFIX:-$PWD/build/mingw/wineprefix}" WINEDEBUG=-all
# No menu entries for the prefix's programs in the desktop's own menu.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
[ -f "$WINEPREFIX/system.reg" ] || echo "Making the Wine prefix $WINEPREFIX (the first time takes a while)"
/usr/bin/python3 -B scripts/fixture.py prefix "$WINEPREFIX"
echo "Starting Pimbolo.exe"
exec wine build/mingw/win32/Pimbolo.exe
