#!/usr/bin/env bash
# wine-prefix.sh [--plain]: makes the Wine prefix in $WINEPREFIX, if it is not there yet, with the
# Japanese faces mapped to IPAPGothic so the game's text and Wine's own message boxes render; with
# --plain, without those replacements, as a Windows without the game's font would be. Needs $DISPLAY.
set -euo pipefail
: "${WINEPREFIX:?set WINEPREFIX}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
fi
if [ "${1:-}" != "--plain" ]; then
    # The game's face by both its names, and the face Wine's message boxes fall back to for Japanese.
    for face in "MS PGothic" "ＭＳ Ｐゴシック" "MS UI Gothic"; do
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d IPAPGothic /f >/dev/null 2>&1
    done
fi
wineserver -w
