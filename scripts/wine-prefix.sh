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
    # The message boxes' font as a Japanese Windows has it, MS UI Gothic at 9 points (12 pixels at 96
    # dpi), where Wine's own is 8 points: a LOGFONTW, height -12, weight 400, the Shift-JIS character
    # set, then the face's name in UTF-16 padded to 32 characters.
    message_font=$(printf 'MS UI Gothic' | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 -v |
        awk -v head='f4 ff ff ff 00 00 00 00 00 00 00 00 00 00 00 00 90 01 00 00 00 00 00 80 00 00 00 00' '
            { body = body $0 } END { n = split(head " " body, b, " "); out = b[1]
              for (i = 2; i <= 92; i++) out = out "," (i <= n ? b[i] : "00"); print out }')
    reg=$(mktemp "${TMPDIR:-/tmp}/pimbolo-fonts.XXXXXX.reg")
    {
        printf '\xff\xfe'
        printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
            '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
            '"MS PGothic"="IPAPGothic"' '"ＭＳ Ｐゴシック"="IPAPGothic"' '"MS UI Gothic"="IPAPGothic"' '' \
            '[HKEY_CURRENT_USER\Control Panel\Desktop\WindowMetrics]' "\"MessageFont\"=hex:$message_font" |
            iconv -f UTF-8 -t UTF-16LE
    } >"$reg"
    status=0
    wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1 || status=$?
    rm -f "$reg"
    [ "$status" -eq 0 ] || { echo "FAIL: Wine's regedit could not take the font replacements" >&2; exit 1; }
fi
wineserver -w
