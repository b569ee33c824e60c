#!/usr/bin/env bash
# test.sh [STAGE...]: the test command. It runs scripts/test.py on Debian's own python3, which it
# installs first where it is missing (a fresh minimal Debian has none); test.py says what it does.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x /usr/bin/python3 ] || bash scripts/install-deps.sh runner
exec /usr/bin/python3 -B scripts/test.py "$@"
