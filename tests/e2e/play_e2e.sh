#!/usr/bin/env bash
# play_e2e.sh: plays the real program on its own virtual screen with a window manager, as a player
# would: Start, click a ball, see it rise, End; and the close button while idle and while running.
# Usage: play_e2e.sh PATH/TO/pimbolo PATH/TO/facts.json
set -euo pipefail
game=$1 facts=$2
source "$(dirname "$0")/game_screen.sh"

click() { xdotool mousemove --sync $((OX + $1)) $((OY + $2)) click 1; }
# The window manager's reports on the root window, for the verdict box below: the frames it creates,
# configures, maps and destroys, and the root window's properties.
: >"$work/root.log"  # there before it is read
stdbuf -oL xev -root -event substructure -event property >"$work/root.log" 2>&1 &
pids+=("$!")
xev_pid=$!
read -r ball1_x ball1_y < <(middle BALL1)

# The topmost row of ball 1's blue in its middle column, in client pixels.
ball1_top() {
    import -window root -crop "1x$FORM_HEIGHT+$((OX + ball1_x))+$OY" -depth 8 "$work/column.txt"
    awk -F'[:,]' '/#0000FF/ {print $2 + 0; exit}' "$work/column.txt"
}

# True once ball 1's blue starts more than two ticks' worth above $top; sets risen.
ball1_risen() { risen=$(ball1_top); [ -n "$risen" ] && [ "$risen" -lt $((top - 14)) ]; }

start_game
top=$(ball1_top)
[ "$top" -ge "${BALL1[1]}" ] || fail "ball 1 should rest at ${BALL1[1]}, its blue starts at $top"
click $(middle START_BUTTON)  # Start
click "$ball1_x" "$ball1_y"   # ball 1, sent up
wait_for 10 ball1_risen || fail "ball 1 did not rise: blue from $top to ${risen:-none}"
echo "ok: ball 1 rose on screen from $top to $risen"
click $(middle END_BUTTON)    # End
expect_exit_0 "End during a game"

start_game
xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
expect_exit_0 "close button while idle"

start_game
look=$(window_look)
click $(middle START_BUTTON)
# Running once the window shows it (Start greyed, the instructions gone).
wait_for 10 look_changed_from "$look" || fail "Start changed nothing on the window"
xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
expect_exit_0 "close button while running"

# The verdict box is never seen anywhere but centred on the screen: the window manager maps its
# frame there first, and never moves it while it is open. What the window manager does is read from
# its own reports on the root window (xev's log).
# Waits for a line of FILE that matches the shell pattern GLOB, as the file is written, for up to
# SECONDS; with COUNT, for the COUNT-th such line.
wait_for_line() {
    local glob=$1 file=$2 seen=0 line
    while IFS= read -r line; do
        # shellcheck disable=SC2053 # a pattern, on purpose
        [[ $line == $glob ]] && seen=$((seen + 1)) && [ "$seen" -ge "${4:-1}" ] && return 0
    done < <(timeout "$3" tail -n +1 -f "$file")
    return 1
}
start_game
# xev has watched the screen since the first game: by now it has reported the windows of the games
# before this one, or this one's.
wait_for_line "*Notify event*" "$work/root.log" 30 || fail "xev does not report what happens on the screen"
click $(middle START_BUTTON)
click "$ball1_x" "$ball1_y"
wait_for 10 ball1_risen || fail "ball 1 did not rise: blue from $top to ${risen:-none}"
click "$ball1_x" $((risen + BALL1[3] / 2))  # down again: it falls within a few ticks
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^pimbolo$' 2>/dev/null | head -n 1) ||
    fail "no verdict box appeared"
box=$(printf '0x%x' "$box")
wait_for_line "*window $box, parent*" "$work/root.log" 20 || fail "the window manager did not frame the verdict box"
frame=$(sed -n "s/^ *event [^,]*, window $box, parent \(0x[0-9a-f]*\),.*/\1/p" "$work/root.log" | tail -n 1)
wait_for_line "*window $frame, override*" "$work/root.log" 20 || fail "the window manager did not map the verdict box"
# A mark in the same log, after the box's first showing: what follows it is the minimising below.
xprop -root -f _PIMBOLO_TEST_MARK 8s -set _PIMBOLO_TEST_MARK minimise
wait_for_line "*_PIMBOLO_TEST_MARK*" "$work/root.log" 20 || fail "xev did not report the test's mark"
# Minimised (openbox gives a box a minimise button whatever it asks for, and minimises its game
# window with it), the box comes straight back, and the game window with it, the box above it.
# The box's state as the window manager sets it: each change prints the state as it is by then, so
# a box minimised and shown again at once may print "Normal" twice.
: >"$work/box-state.log"
stdbuf -oL xprop -spy -id "$box" WM_STATE >"$work/box-state.log" 2>&1 &
pids+=("$!")
wait_for_line "*window state: Normal*" "$work/box-state.log" 20 || fail "the verdict box is not shown"
xdotool windowminimize "$box"
wait_for_line "*window state:*" "$work/box-state.log" 20 3 || fail "the minimised box did not come back"
xprop -id "$box" WM_STATE | grep -q 'window state: Normal' || fail "the minimised box did not come back"
for window in "$WID" "$box"; do
    xwininfo -id "$window" | grep -q 'Map State: IsViewable' || fail "window $window is not shown after the box came back"
done
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
[[ " $stacking " == *" $(printf '0x%x' "$WID") "*"$box "* ]] || fail "the box is not above its game window: $stacking"
echo "ok: the minimised box came straight back with its game window, above it"
xdotool windowfocus --sync "$box" key Return  # the box has the focus
# Closed, the box is no longer managed: the window manager destroys its frame.
wait_for_line "*, window $frame" "$work/root.log" 20 || fail "Return did not close the verdict box"
kill "$xev_pid"
wait "$xev_pid" 2>/dev/null || true
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
# The frame's configures, maps and unmaps in order, as "configure X Y WIDTH HEIGHT", "map", "unmap".
sed -n -e "s/^ *event [^,]*, window $frame, (\(-*[0-9]*\),\(-*[0-9]*\)), width \([0-9]*\), height \([0-9]*\),.*/configure \1 \2 \3 \4/p" \
    -e "s/^ *event [^,]*, window $frame, override.*/map/p" \
    -e "s/^ *event [^,]*, window $frame, from_configure.*/unmap/p" -e "/_PIMBOLO_TEST_MARK/q" "$work/root.log" >"$work/frame.log"
verdict=$(awk -v sw="$screen_w" -v sh="$screen_h" '
    $1 == "configure" { x = $2; y = $3; w = $4; h = $5; if (mapped && (x != fx || y != fy)) moved = moved " " x "," y }
    $1 == "map" && !mapped { mapped = 1; fx = x; fy = y; fw = w; fh = h }
    $1 == "unmap" && mapped { exit }
    END {
        if (!mapped) { print "the window manager never mapped the box'"'"'s frame"; exit }
        cx = 2 * fx + fw; cy = 2 * fy + fh  # twice the centre, in whole pixels
        if (cx - sw < -2 || cx - sw > 2 || cy - sh < -2 || cy - sh > 2)
            printf "the box'"'"'s frame was first mapped %dx%d at %d,%d, its centre at %.1f,%.1f, not the screen'"'"'s\n", fw, fh, fx, fy, cx / 2, cy / 2
        else if (moved != "") print "the box'"'"'s frame was mapped centred at " fx "," fy ", then moved to" moved
        else print "ok"
    }' "$work/frame.log")
[ "$verdict" = ok ] || fail "$verdict"
echo "ok: the window manager mapped the verdict box's frame centred on the screen, and never moved it"
click $(middle END_BUTTON)
expect_exit_0 "End after the verdict box"
