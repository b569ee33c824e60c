#!/usr/bin/env bash
# scaled_e2e.sh: the real program on scaled screens, with the real mouse and keyboard. At scale 1.75
# on a 1366x768 screen, as on many laptops, the window and its verdict box open whole on the screen
# (the window used to run off its bottom), and a game is played to its end from the keyboard:
# keypad Enter closes the box, Return on the window after it does nothing, Tab reaches End and
# keypad Enter presses it. At scale 2 a click lands on a ball exactly where it is drawn: on its
# last or first drawn device column it launches the ball, one device pixel beside it it does not.
# Usage: scaled_e2e.sh PATH/TO/pimbolo PATH/TO/facts.json
set -euo pipefail
game=$1 facts=$2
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

# True when WINDOW's frame stands whole on the screen; sets x, y, w and h to where it stands.
whole_on_screen() {
    read -r x y w h <<<"$(frame_of "$1")"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$width" ] && [ $((y + h)) -le "$height" ]
}
# Waits up to 10 s for WINDOW's frame to stand whole on the screen; says where it stands.
expect_whole_on_screen() {
    local x y w h
    wait_for 10 whole_on_screen "$1" || fail "$2 runs off the ${width}x${height} screen at scale $scale: ${w}x${h} at $x,$y"
    echo "ok: $2 whole on the ${width}x${height} screen at scale $scale: ${w}x${h} at $x,$y"
}

# A click at a point of the window's client area given in its own (logical) pixels.
click() {
    xdotool mousemove --sync "$(awk -v o="$OX" -v v="$1" -v s="$scale" 'BEGIN {print int(o + v * s)}')" \
        "$(awk -v o="$OY" -v v="$2" -v s="$scale" 'BEGIN {print int(o + v * s)}')" click 1
}
key() { xdotool windowactivate --sync "$1" key --clearmodifiers "$2"; }
# KEY on the game window, then waits until the window shows its effect (the focus moved).
key_seen() {
    local look
    look=$(window_look)
    key "$WID" "$1"
    wait_for 10 look_changed_from "$look" || fail "$1 on the window changed nothing on it"
}
box_gone() { ! xdotool search --onlyvisible --name '^pimbolo$' >/dev/null; }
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
wait_for 10 box_gone || fail "keypad Enter left the verdict box open"
echo "ok: keypad Enter closed the verdict box"
key "$WID" Return
# The game takes its keys in order: once the Tab after it shows, Return has been handled.
key_seen Tab
still_running "Return after the verdict box ended the program"
echo "ok: Return after the verdict box did nothing"
key_seen Tab
key "$WID" KP_Enter
expect_exit_0 "Tab, Tab and keypad Enter (End)"

# The colour of one device pixel of the client area.
pixel() { screen_pixel $((OX + $1)) $((OY + $2)); }

scale=2
start_game
look=$(window_look)
click $(middle START_BUTTON)      # Start
# Running once the window shows it (Start greyed, the instructions gone).
wait_for 10 look_changed_from "$look" || fail "Start changed nothing on the window at scale 2"
# Where the client area stands now: on a screen too small for the laid-out place, the game places
# its window once more when the window manager has framed it (by then it knows the frame), so the
# place read when the window first showed may be a device pixel or two off. Aimed at single device
# pixels, the clicks need today's.
origin_now() { xwininfo -id "$WID" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}'; }
read -r OX OY <<<"$(origin_now)"
row=$(((BALL1[1] + BALL1[3] / 2) * 2))  # the balls' middle row, in device pixels
background=$(pixel 600 400)       # below the hidden instructions
# ball, the device column aimed at, whether the ball is launched. The clicks that must not launch
# come first: the game takes them in order, and every ball moves alike from rest, so once the
# balls launched after them have left their places, a ball they had launched would have too.
aims=("4 $((BALL4[0] * 2 - 1)) no"                # one device pixel left of its first
      "8 $(((BALL8[0] + BALL8[2]) * 2)) no"       # one device pixel right of its last
      "2 $(((BALL2[0] + BALL2[2]) * 2 - 1)) yes"  # its last drawn column
      "6 $((BALL6[0] * 2)) yes")                  # its first drawn column
for aim in "${aims[@]}"; do
    read -r ball x _ <<<"$aim"
    xdotool mousemove --sync $((OX + x)) $((OY + row)) click 1
done
xdotool mousemove 0 0
[ "$(origin_now)" = "$OX $OY" ] || fail "scale 2: the window moved from $OX,$OY to $(origin_now) while the balls were clicked"
# Whether ball BALL has left its place: its middle shows the background.
left_its_place() {
    local middle_x
    read -r middle_x _ < <(middle "BALL$1")
    [ "$(pixel $((middle_x * 2)) "$row")" = "$background" ]
}
launched_left() { left_its_place 2 && left_its_place 6; }
wait_for 20 launched_left || true  # what each ball shows by then is the verdict below
for aim in "${aims[@]}"; do
    read -r ball x want <<<"$aim"
    launched=no
    left_its_place "$ball" && launched=yes
    [ "$launched" = "$want" ] || fail "scale 2: a click at device column $x launched ball $ball: $launched, not $want"
done
echo "ok: at scale 2 a ball's last and first drawn device columns launch it, the device pixels beside them do not"
click $(middle END_BUTTON)        # End
expect_exit_0 "End at scale 2"
