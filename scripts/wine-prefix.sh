#!/usr/bin/env bash
# wine-prefix.sh [--plain]: makes the Wine prefix in $WINEPREFIX, if it is not there yet, with the
# Japanese faces mapped to IPAPGothic so the game's text and Wine's own message boxes render; with
# --plain, without those replacements, as a Windows without the game's font would be. Needs $DISPLAY.
set -euo pipefail
: "${WINEPREFIX:?set WINEPREFIX}"
# No .NET or HTML engine to offer, and no menu entries for the prefix's programs in the user's own
# desktop menu.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
fi
if [ "${1:-}" != "--plain" ]; then
    # The game's face by both its names, and the face Wine's message boxes fall back to for Japanese.
    # The names go to Wine in a UTF-16 file, as regedit reads it whatever the locale: on a command
    # line their bytes would be read in the locale's charset, and mangled where none is set.
    reg=$(mktemp "${TMPDIR:-/tmp}/pimbolo-fonts.XXXXXX.reg")
    {
        printf '\xff\xfe'
        printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
            '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
            '"MS PGothic"="IPAPGothic"' '"ＭＳ Ｐゴシック"="IPAPGothic"' '"MS UI Gothic"="IPAPGothic"' |
            iconv -f UTF-8 -t UTF-16LE
    } >"$reg"
    status=0
    wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1 || status=$?
    rm -f "$reg"
    [ "$status" -eq 0 ] || { echo "FAIL: Wine's regedit could not take the font replacements" >&2; exit 1; }
fi
wineserver -w
