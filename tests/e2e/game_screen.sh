# game_screen.sh: sourced by the end-to-end tests. Under ctest they play on the run's virtual screen
# with its window manager (the fixture in $PIMBOLO_SCREEN, scripts/fixture.py); run by hand, on a
# private one of the size given as $screen_size (1024x768 unless set). It gives the tests their
# common steps: start_game, expect_exit_0, wait_for, window_look and fail. The game runs at $scale
# (1 unless set). The window's places come from the layout, as the game's facts ($facts, the build's
# facts.json) give them.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/screen.sh"
# A cross build's programs run through its emulator, "${emulator[@]}".
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/emulator.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -n "${PIMBOLO_SCREEN:-}" ]; then
    DISPLAY=$(cat "$PIMBOLO_SCREEN/display") || fail "the run's virtual screen is not up ($PIMBOLO_SCREEN)"
    export DISPLAY
    unset WAYLAND_DISPLAY
else
    start_screen "${screen_size:-1024x768}"
    start_wm
fi
unset QT_QPA_PLATFORM
scale=${scale:-1}

# FORM_WIDTH and FORM_HEIGHT, and each part as NAME=(left top width height): BALL1 to BALL9,
# FLOOR_BAR, COUNT_LABEL, INSTRUCTIONS_LABEL, START_BUTTON, END_BUTTON.
runs_here "$game" || exit 1
layout=$(/usr/bin/python3 -c '
import json, re, sys
facts = json.load(open(sys.argv[1], encoding="utf-8"))
print("FORM_WIDTH=%d" % facts["form"]["width"])
print("FORM_HEIGHT=%d" % facts["form"]["height"])
for part in facts["parts"]:  # FloorBar as FLOOR_BAR, ball 1 as BALL1
    name = re.sub("(?<=.)([A-Z])", r"_\1", part["role"]).upper() + (str(part["ball"]) if part["ball"] else "")
    print("%s=(%d %d %d %d)" % (name, part["left"], part["top"], part["width"], part["height"]))
' "$facts") || fail "the layout's facts could not be read from $facts"
eval "$layout"
# The middle of a part, as X Y in client pixels.
middle() { local -n part=$1; echo $((part[0] + part[2] / 2)) $((part[1] + part[3] / 2)); }

# A test may define window_up WINDOW to check the new window before it is used.
window_up() { :; }

# The colour of one pixel of the screen, as #RRGGBB.
screen_pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'; }
# A point of the client area given in the window's own (logical) pixels, in screen pixels.
on_screen() { awk -v ox="$OX" -v oy="$OY" -v x="$1" -v y="$2" -v s="$scale" 'BEGIN {print int(ox + x * s), int(oy + y * s)}'; }
# What the client area shows, as one checksum: it changes with anything the window draws.
window_look() {
    import -window root -crop "$(awk -v w="$FORM_WIDTH" -v h="$FORM_HEIGHT" -v s="$scale" 'BEGIN {print int(w * s) "x" int(h * s)}')+$OX+$OY" \
        -depth 8 rgb:- | md5sum
}
look_changed_from() { [ "$(window_look)" != "$1" ]; }

# True once the window, where the window manager put it, shows its red floor bar where the layout
# has it: the game has painted its first frame at the place read for OX, OY.
floor_bar_shown() {
    OX=$(xwininfo -id "$WID" | awk '/Absolute upper-left X/ {print $4}')
    OY=$(xwininfo -id "$WID" | awk '/Absolute upper-left Y/ {print $4}')
    [ -n "$OX" ] && [ "$(screen_pixel $(on_screen $(middle FLOOR_BAR)))" = "#FF0000" ]
}

# The game's own window, mapped and viewable: the one named Pimbolo that process $GAME made. By name
# alone, a game started just after another one ended could be given the last one's window, which
# the X server takes down only once it has seen that program's connection close.
game_window() {
    local wid
    for wid in $(xdotool search --all --pid "$GAME" --name '^Pimbolo' 2>/dev/null); do
        if xwininfo -id "$wid" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            echo "$wid"
            return 0
        fi
    done
    return 1
}

# Starts the game at $scale and sets GAME, WID and the client area's screen origin OX, OY.
start_game() {
    QT_SCALE_FACTOR=$scale "${emulator[@]}" "$game" >"$work/game.log" 2>&1 &
    GAME=$!
    pids+=("$GAME")
    wait_for 20 game_window >/dev/null || { cat "$work/game.log" >&2; fail "no window appeared"; }
    WID=$(game_window)
    window_up "$WID"
    wait_for 20 floor_bar_shown || { cat "$work/game.log" >&2; fail "the window shows no floor bar where the layout has it"; }
}

game_ended() { ! kill -0 "$GAME" 2>/dev/null; }
window_gone() { ! xwininfo -id "$1" >/dev/null 2>&1; }
# Waits for the game to end after WHAT and checks that it ended well.
expect_exit_0() {
    local status=0
    wait_for 30 game_ended || true
    kill -0 "$GAME" 2>/dev/null && { cat "$work/game.log" >&2; fail "$1: the game did not end (its window $WID, $(xprop -id "$WID" WM_STATE 2>&1 | grep -o "state: [A-Za-z]*"); the active window $(xdotool getactivewindow 2>&1))"; }
    wait "$GAME" || status=$?
    [ "$status" -eq 0 ] || { cat "$work/game.log" >&2; fail "$1: exit status $status"; }
    # Gone from the screen too, once the X server has seen the program's connection close.
    wait_for 10 window_gone "$WID" || fail "$1: the game ended, but its window $WID stays on the screen"
    echo "ok: $1 ended the game"
}
