#!/usr/bin/env bash
# no_display.sh: the real program started where there is no display to show it on (no DISPLAY or
# WAYLAND_DISPLAY, as from a plain ssh session or a service), and where its display does not
# answer: it ends with exit code 1 and one line that says why, not Qt's abort (exit 134, a core
# file) after a hint about reinstalling.
# Usage: no_display.sh PATH/TO/pimbolo   (through $PIMBOLO_EMULATOR where one is named)
set -uo pipefail
game=$(realpath "$1")
source "$(dirname "$0")/../../scripts/emulator.sh"
runs_here "$game" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 0700 "$work/runtime"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the game with the given environment changes; checks its exit code and its one line.
expect_clear_failure() {
    local what=$1 want=$2
    shift 2
    local status=0
    (cd "$work" && ulimit -c 0 && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
        XDG_RUNTIME_DIR="$work/runtime" "$@" timeout 20 "${emulator[@]}" "$game") >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] || { cat "$work/err" >&2; fail "$what: exit code $status, not 1"; }
    [ "$(wc -l <"$work/err")" -eq 1 ] || { cat "$work/err" >&2; fail "$what: not one line on stderr"; }
    [ "$(cat "$work/err")" = "$want" ] || fail "$what: said \"$(cat "$work/err")\", not \"$want\""
    [ ! -s "$work/out" ] || fail "$what: wrote to stdout"
    echo "ok: $what: exit code 1 and \"$want\""
}

expect_clear_failure "no display set" \
    "pimbolo: cannot open the display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session"
# A display number no X server on this machine listens on.
dead=4711
while [ -e "/tmp/.X11-unix/X$dead" ] || [ -e "/tmp/.X$dead-lock" ]; do dead=$((dead + 1)); done
expect_clear_failure "an X display that does not answer" \
    "pimbolo: cannot open the display \":$dead\"; start it from a desktop session" DISPLAY=":$dead" QT_QPA_PLATFORM=xcb
