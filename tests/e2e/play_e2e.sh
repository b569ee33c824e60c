#!/usr/bin/env bash
# play_e2e.sh: plays the real program on its own virtual screen with a window manager, as a player
# would: Start, click a ball, see it rise, End; and the close button while idle and while running.
# Usage: play_e2e.sh PATH/TO/pimbolo
set -euo pipefail
game=$1
source "$(dirname "$0")/game_screen.sh"

click() { xdotool mousemove --sync $((OX + $1)) $((OY + $2)) click 1; }

# The topmost row of ball 1's blue in its middle column, in client pixels.
ball1_top() {
    import -window root -crop "1x370+$((OX + 24))+$OY" -depth 8 "$work/column.txt"
    awk -F'[:,]' '/#0000FF/ {print $2 + 0; exit}' "$work/column.txt"
}

start_game
top=$(ball1_top)
[ "$top" -ge 280 ] || fail "ball 1 should rest at 280, its blue starts at $top"
click 440 56         # Start
click 24 296         # ball 1, sent up
for _ in $(seq 50); do
    sleep 0.1
    risen=$(ball1_top)
    [ -n "$risen" ] && [ "$risen" -lt $((top - 14)) ] && break
done
[ -n "$risen" ] && [ "$risen" -lt $((top - 14)) ] || fail "ball 1 did not rise: blue from $top to ${risen:-none}"
echo "ok: ball 1 rose on screen from $top to $risen"
click 440 104        # End
expect_exit_0 "End during a game"

start_game
xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
expect_exit_0 "close button while idle"

start_game
click 440 56
sleep 0.3
xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
expect_exit_0 "close button while running"
