#!/usr/bin/env bash
# wine-prefix.sh [--plain]: makes the Wine prefix in $WINEPREFIX where it is not there yet, with the
# game's font replacements (none with --plain); scripts/fixture.py prefix does it. Needs $DISPLAY.
exec /usr/bin/python3 -B "$(dirname "$0")/fixture.py" prefix "${WINEPREFIX:?set WINEPREFIX}" "$@"
