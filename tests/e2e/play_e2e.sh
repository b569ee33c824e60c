#!/usr/bin/env bash
# play_e2e.sh: plays the real program on its own virtual screen with a window manager, as a player
# would: Start, click a ball, see it rise, End; and the close button while idle and while running.
# Usage: play_e2e.sh PATH/TO/pimbolo PATH/TO/layout_facts
set -euo pipefail
game=$1 layout_facts=$2
source "$(dirname "$0")/game_screen.sh"

click() { xdotool mousemove --sync $((OX + $1)) $((OY + $2)) click 1; }
read -r ball1_x ball1_y < <(middle BALL1)

# The topmost row of ball 1's blue in its middle column, in client pixels.
ball1_top() {
    import -window root -crop "1x$FORM_HEIGHT+$((OX + ball1_x))+$OY" -depth 8 "$work/column.txt"
    awk -F'[:,]' '/#0000FF/ {print $2 + 0; exit}' "$work/column.txt"
}

start_game
top=$(ball1_top)
[ "$top" -ge "${BALL1[1]}" ] || fail "ball 1 should rest at ${BALL1[1]}, its blue starts at $top"
click $(middle START_BUTTON)  # Start
click "$ball1_x" "$ball1_y"   # ball 1, sent up
for _ in $(seq 50); do
    sleep 0.1
    risen=$(ball1_top)
    [ -n "$risen" ] && [ "$risen" -lt $((top - 14)) ] && break
done
[ -n "$risen" ] && [ "$risen" -lt $((top - 14)) ] || fail "ball 1 did not rise: blue from $top to ${risen:-none}"
echo "ok: ball 1 rose on screen from $top to $risen"
click $(middle END_BUTTON)    # End
expect_exit_0 "End during a game"

start_game
xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
expect_exit_0 "close button while idle"

start_game
click $(middle START_BUTTON)
sleep 0.3
xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
expect_exit_0 "close button while running"

# The verdict box is never seen anywhere but centred on the screen: from the moment it is first
# shown, every geometry the window manager reports for its frame has the screen's centre.
start_game
click $(middle START_BUTTON)
click "$ball1_x" "$ball1_y"
for _ in $(seq 50); do
    sleep 0.1
    risen=$(ball1_top)
    [ -n "$risen" ] && [ "$risen" -lt $((top - 14)) ] && break
done
click "$ball1_x" $((risen + BALL1[3] / 2))  # down again: it falls within a few ticks
box=
for _ in $(seq 1000); do  # looked for without pause: xdotool's own --sync looks twice a second
    box=$(xdotool search --onlyvisible --name '^pimbolo$' 2>/dev/null | head -n 1) && [ -n "$box" ] && break
done
[ -n "$box" ] || fail "no verdict box appeared"
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
# A look is the box's place and its frame's extents, read one after the other; while the window
# manager is still framing the box (the box not yet inside its frame, or the extents changing
# between the two reads) the two do not belong together, and the look is taken again.
for sample in $(seq 20); do
    for _ in $(seq 50); do
        extents=$(xprop -id "$box" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
        geometry=$(xwininfo -id "$box" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                              /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
        on_root=$(xwininfo -tree -id "$box" | grep -c 'Parent window id: .*(the root window)' || true)
        again=$(xprop -id "$box" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
        [ "$on_root" = 0 ] && [ -n "$extents" ] && [ "$extents" = "$again" ] && break
    done
    read -r x y w h <<<"$geometry"
    read -r left right above below <<<"${extents:-0 0 0 0}"
    cx=$(( (x - left) * 2 + w + left + right )) cy=$(( (y - above) * 2 + h + above + below ))
    (( cx - screen_w >= -4 && cx - screen_w <= 4 && cy - screen_h >= -4 && cy - screen_h <= 4 )) ||
        fail "sample $sample: the box's frame has its centre at $((cx / 2)),$((cy / 2)), not the screen's"
    sleep 0.02
done
echo "ok: the verdict box was centred in each of 20 looks from its first"
xdotool key Return  # the box has the focus
sleep 0.3
click $(middle END_BUTTON)
expect_exit_0 "End after the verdict box"
