#!/usr/bin/env bash
# test-windows.sh: cross-builds Pimbolo.exe and its tests with mingw-w64 and runs them through ctest
# under Wine, on a private virtual screen, in two Wine prefixes made for this run alone: one with the
# game's font replacements, one without. It leaves nothing behind, Wine's server folders included.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows
mkdir -p build/mingw
log=build/mingw/test-build.log
echo "== Pimbolo.exe and its tests, cross-built with mingw-w64"
{ cmake --preset mingw && cmake --build --preset mingw -j "$(nproc)"; } >"$log" 2>&1 ||
    { tail -n 60 "$log" >&2; echo "FAIL: the Windows build failed; its log is $log" >&2; exit 1; }
build=$(realpath build/mingw)

source scripts/screen.sh
# Wine keeps its server's socket in a folder under $TMPDIR (Debian's Wine) or in /tmp/.wine-$UID
# (upstream Wine); the first lies in the scratch folder and goes with it, the second is removed here.
export TMPDIR="$work/tmp" WINEPREFIX="$work/prefix" WINEDEBUG=-all
mkdir "$TMPDIR"
prefixes=("$WINEPREFIX" "$WINEPREFIX-plain")
upstream_dir="/tmp/.wine-$(id -u)"
upstream_dir_was_there=$([ -d "$upstream_dir" ] && echo yes || echo no)
before_cleanup() {
    for prefix in "${prefixes[@]}"; do
        [ -d "$prefix" ] || continue
        WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
        WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
        local server
        server=$(printf 'server-%x-%x' $(stat -c '%d %i' "$prefix"))
        rm -rf "${upstream_dir:?}/$server"
    done
    if [ "$upstream_dir_was_there" = no ]; then rmdir "$upstream_dir" 2>/dev/null || true; fi
}
start_screen 1600x1200  # room for the window at 192 dpi, and too little for it at 288

echo "== making the Wine prefixes, with the game's font replaced and without"
# Wine boots one prefix; the plain one is a copy of it made before the replacements go in.
WINEPREFIX="$WINEPREFIX-plain" bash scripts/wine-prefix.sh --plain
cp -a "$WINEPREFIX-plain" "$WINEPREFIX"
bash scripts/wine-prefix.sh

echo "== the imports of Pimbolo.exe"
x86_64-w64-mingw32-objdump -p "$build/win32/Pimbolo.exe" | awk '/DLL Name/ {print "  " $3}' | tee "$work/dlls"
if grep -viqE '^ *(kernel32|user32|gdi32|comctl32|msimg32|msvcrt|advapi32|shell32)\.dll$' "$work/dlls"; then
    echo "FAIL: Pimbolo.exe imports a DLL that Windows does not ship" >&2
    exit 1
fi

echo "== the game rules' tests and the Windows program's, through ctest under Wine"
set +e
ctest --preset mingw -j 4 2>&1 | grep -vE '^ +Start +[0-9]+: |Test +#[0-9]+: .* Passed'
status=${PIPESTATUS[0]}
set -e
echo "== the Windows driver's cases"
# GoogleTest's line for each case, with what a failed or skipped case said, and its totals.
awk '/^[0-9]+\/[0-9]+ Test: win32_(driver|font_fallback)$/ { print $3; inside = 1; next }
     /^<end of output>$/ { inside = 0 }
     !inside || /^\[----------\]/ { next }
     /^\[ RUN      \]/ { block = ""; next }
     /^\[/ { if ($0 ~ /^\[  (FAILED|SKIPPED) +\] .*\([0-9]+ ms\)$/) printf "%s", block; block = ""; print "  " $0; next }
     { block = block "  " $0 "\n" }' "$build/Testing/Temporary/LastTest.log" || true
exit "$status"
