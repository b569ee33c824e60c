#!/usr/bin/env bash
# scaled_e2e.sh: the real program on scaled screens, with the real mouse and keyboard. At scale 1.75
# on a 1366x768 screen, as on many laptops, the window and its verdict box open whole on the screen
# (the window used to run off its bottom), and a game is played to its end from the keyboard:
# keypad Enter closes the box, Return on the window after it does nothing, Tab reaches End and
# keypad Enter presses it. At scale 2 a click lands on a ball exactly where it is drawn: on its
# last or first drawn device column it launches the ball, one device pixel beside it it does not.
# Usage: scaled_e2e.sh PATH/TO/pimbolo PATH/TO/layout_facts
set -euo pipefail
game=$1 layout_facts=$2
width=1366 height=768 screen_size=1366x768 scale=1.75
source "$(dirname "$0")/game_screen.sh"

# The outermost window that holds WINDOW (the window manager's frame), as X, Y, WIDTH, HEIGHT.
frame_of() {
    local id=$1 root parent
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    while parent=$(xwininfo -tree -id "$id" | awk '/Parent window id:/ {print $4}') && [ "$parent" != "$root" ]; do
        id=$parent
    done
    xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
                              /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

# Waits up to 5 s for WINDOW's frame to stand whole on the screen; says where it stands.
expect_whole_on_screen() {
    local x y w h
    for _ in $(seq 50); do
        read -r x y w h <<<"$(frame_of "$1")"
        if [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$width" ] && [ $((y + h)) -le "$height" ]; then
            echo "ok: $2 whole on the ${width}x${height} screen at scale $scale: ${w}x${h} at $x,$y"
            return
        fi
        sleep 0.1
    done
    fail "$2 runs off the ${width}x${height} screen at scale $scale: ${w}x${h} at $x,$y"
}

# A click at a point of the window's client area given in its own (logical) pixels.
click() {
    xdotool mousemove --sync "$(awk -v o="$OX" -v v="$1" -v s="$scale" 'BEGIN {print int(o + v * s)}')" \
        "$(awk -v o="$OY" -v v="$2" -v s="$scale" 'BEGIN {print int(o + v * s)}')" click 1
}
key() { xdotool windowactivate --sync "$1" key --clearmodifiers "$2"; sleep 0.3; }
still_running() { kill -0 "$GAME" 2>/dev/null || { cat "$work/game.log" >&2; fail "$1"; }; }

window_up() { expect_whole_on_screen "$1" "the window"; }

start_game

click $(middle START_BUTTON)  # Start
# Ball 1 at rest takes its click; clicked once, it rises to the top edge, turns back and falls
# past the floor bar: the verdict comes 86 ticks later, under 9 s, with nothing to aim at a moving
# ball. The bound is for a busy machine.
click $(middle BALL1)
BOX=$(timeout 60 xdotool search --sync --onlyvisible --name '^pimbolo$' | head -n 1)
[ -n "$BOX" ] || fail "no verdict box within 60 s of ball 1's click"
expect_whole_on_screen "$BOX" "the verdict box"
key "$BOX" KP_Enter
xdotool search --onlyvisible --name '^pimbolo$' >/dev/null && fail "keypad Enter left the verdict box open"
echo "ok: keypad Enter closed the verdict box"
key "$WID" Return
still_running "Return after the verdict box ended the program"
echo "ok: Return after the verdict box did nothing"
key "$WID" Tab
key "$WID" Tab
key "$WID" KP_Enter
expect_exit_0 "Tab, Tab and keypad Enter (End)"

# The colour of one device pixel of the client area.
pixel() { import -window root -crop "1x1+$((OX + $1))+$((OY + $2))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'; }

scale=2
start_game
click $(middle START_BUTTON)      # Start
row=$(((BALL1[1] + BALL1[3] / 2) * 2))  # the balls' middle row, in device pixels
background=$(pixel 600 400)       # below the hidden instructions
# ball, the device column aimed at, whether the ball is launched
aims=("2 $(((BALL2[0] + BALL2[2]) * 2 - 1)) yes"  # its last drawn column
      "4 $((BALL4[0] * 2 - 1)) no"                # one device pixel left of its first
      "6 $((BALL6[0] * 2)) yes"                   # its first drawn column
      "8 $(((BALL8[0] + BALL8[2]) * 2)) no")      # one device pixel right of its last
for aim in "${aims[@]}"; do
    read -r ball x _ <<<"$aim"
    xdotool mousemove --sync $((OX + x)) $((OY + row)) click 1
done
xdotool mousemove 0 0
sleep 1.2                         # ten ticks: a launched ball has left its place
for aim in "${aims[@]}"; do
    read -r ball x want <<<"$aim"
    read -r middle_x _ < <(middle "BALL$ball")
    launched=no
    [ "$(pixel $((middle_x * 2)) "$row")" = "$background" ] && launched=yes
    [ "$launched" = "$want" ] || fail "scale 2: a click at device column $x launched ball $ball: $launched, not $want"
done
echo "ok: at scale 2 a ball's last and first drawn device columns launch it, the device pixels beside them do not"
click $(middle END_BUTTON)        # End
expect_exit_0 "End at scale 2"
