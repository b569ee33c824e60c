#!/usr/bin/env bash
# test-windows.sh: cross-builds Pimbolo.exe and its tests with mingw-w64 and runs them through ctest
# under Wine. The tests' virtual screen and their two Wine prefixes (one with the game's font
# replacements, one without) are a CTest fixture, made for this run alone and removed after it,
# Wine's server folders included.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows
echo "== Pimbolo.exe and its tests, cross-built with mingw-w64"
/usr/bin/python3 -B scripts/build.py mingw
build=$(realpath build/mingw)

echo "== the imports of Pimbolo.exe"
dlls=$(x86_64-w64-mingw32-objdump -p "$build/win32/Pimbolo.exe" | awk '/DLL Name/ {print "  " $3}')
echo "$dlls"
if grep -viqE '^ *(kernel32|user32|gdi32|comctl32|msimg32|msvcrt|advapi32|shell32)\.dll$' <<<"$dlls"; then
    echo "FAIL: Pimbolo.exe imports a DLL that Windows does not ship" >&2
    exit 1
fi

echo "== the game rules' tests and the Windows program's, through ctest under Wine"
# Four at a time: each test is a Wine process, and the driver's own run alone on the screen.
CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-4} /usr/bin/python3 -B scripts/junit.py --ctest mingw
