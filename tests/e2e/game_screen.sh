# game_screen.sh: sourced by the end-to-end tests. It starts a private virtual screen of the size
# given as $screen_size (1024x768 unless set) with a window manager, waits until the manager has
# taken the screen, and gives the tests their common steps: start_game, expect_exit_0 and fail. The
# game runs at $scale (1 unless set). The window's places come from the layout, printed by the
# program $layout_facts.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/screen.sh"
start_screen "${screen_size:-1024x768}"
start_wm
unset QT_QPA_PLATFORM
scale=${scale:-1}

fail() { echo "FAIL: $*" >&2; exit 1; }

# FORM_WIDTH and FORM_HEIGHT, and each part as NAME=(left top width height): BALL1 to BALL9,
# FLOOR_BAR, COUNT_LABEL, INSTRUCTIONS_LABEL, START_BUTTON, END_BUTTON.
layout=$("$layout_facts") || fail "the layout's facts could not be read from $layout_facts"
eval "$layout"
# The middle of a part, as X Y in client pixels.
middle() { local -n part=$1; echo $((part[0] + part[2] / 2)) $((part[1] + part[3] / 2)); }

# A test may define window_up WINDOW to check the new window before it is used.
window_up() { :; }

# Starts the game at $scale and sets GAME, WID and the client area's screen origin OX, OY.
start_game() {
    QT_SCALE_FACTOR=$scale "$game" >"$work/game.log" 2>&1 &
    GAME=$!
    pids+=("$GAME")
    WID=$(wait_window '^Pimbolo' 20) || { cat "$work/game.log" >&2; fail "no window appeared"; }
    window_up "$WID"
    sleep 0.5
    OX=$(xwininfo -id "$WID" | awk '/Absolute upper-left X/ {print $4}')
    OY=$(xwininfo -id "$WID" | awk '/Absolute upper-left Y/ {print $4}')
}

# Waits for the game to end after WHAT and checks that it ended well.
expect_exit_0() {
    local status=0
    for _ in $(seq 50); do kill -0 "$GAME" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$GAME" 2>/dev/null && fail "$1: the game did not end"
    wait "$GAME" || status=$?
    [ "$status" -eq 0 ] || { cat "$work/game.log" >&2; fail "$1: exit status $status"; }
    echo "ok: $1 ended the game"
}
