#!/usr/bin/env bash
# test-windows.sh: cross-builds Pimbolo.exe and its tests with mingw-w64 and runs them under Wine
# on a private virtual screen, in a Wine prefix made for this run alone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$(nproc)"
build=$(realpath build/mingw)

source scripts/screen.sh
before_cleanup() { wineserver -k 2>/dev/null || true; }
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
start_screen 1600x1200  # room for the window at 192 dpi too

echo "== making the Wine prefix"
bash scripts/wine-prefix.sh

echo "== the imports of Pimbolo.exe"
x86_64-w64-mingw32-objdump -p "$build/win32/Pimbolo.exe" | awk '/DLL Name/ {print "  " $3}' | tee "$work/dlls"
if grep -viqE '^ *(kernel32|user32|gdi32|comctl32|msimg32|msvcrt|advapi32|shell32)\.dll$' "$work/dlls"; then
    echo "FAIL: Pimbolo.exe imports a DLL that Windows does not ship" >&2
    exit 1
fi
echo "== the game rules' tests under Wine"
wine "$build/tests/core_tests.exe"
echo "== the Windows program driven through its window"
wine "$build/tests/win32_driver.exe" "$(winepath -w "$build/win32/Pimbolo.exe")"
echo "== the Windows program on a 192 dpi screen"
wineserver -w
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
wineserver -w
wine "$build/tests/win32_driver.exe" --192dpi "$(winepath -w "$build/win32/Pimbolo.exe")"
