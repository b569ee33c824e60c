#!/usr/bin/env bash
# wine-prefix.sh: makes the Wine prefix in $WINEPREFIX, if it is not there yet, with the Japanese
# faces mapped to IPAPGothic so the game's text and Wine's own message boxes render. Needs $DISPLAY.
set -euo pipefail
: "${WINEPREFIX:?set WINEPREFIX}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
fi
# The game's face by both its names, and the face Wine's message boxes fall back to for Japanese.
for face in "MS PGothic" "ＭＳ Ｐゴシック" "MS UI Gothic"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d IPAPGothic /f >/dev/null 2>&1
done
wineserver -w
