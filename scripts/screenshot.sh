#!/usr/bin/env bash
# screenshot.sh [OUT.png]: installs what is missing and runs scripts/screenshot.py, which saves what a
# player sees of the game.
set -euo pipefail
bash "$(dirname "$0")/install-deps.sh" screenshot && exec /usr/bin/python3 -B "$(dirname "$0")/screenshot.py" "$@"
