# screen.sh: sourced by the scripts that need a screen of their own. It makes a scratch folder
# ($work), ends the processes listed in $pids and removes the folder on exit (after calling
# before_cleanup, if the script defines it). start_screen [WIDTHxHEIGHT] starts a private Xvfb
# (1024x768 unless told) and exports DISPLAY; start_wm starts openbox on it and waits until it
# manages the screen; wait_window NAME [SECONDS] waits for a viewable window of that name and prints
# its id; wait_for SECONDS COMMAND... waits until a check holds. Each fails saying why.
work=$(mktemp -d)
pids=()
# Xvfb makes the X socket folder where there is none; an empty one it made goes again at the end.
# The outermost script that looks is the one that removes it: the scripts it runs inherit what it
# saw, so that none of them takes the folder from under a screen that another one still starts.
x11_dir_mine=no
if [ -z "${PIMBOLO_X11_DIR_WAS_THERE:-}" ]; then
    export PIMBOLO_X11_DIR_WAS_THERE=$([ -d /tmp/.X11-unix ] && echo yes || echo no)
    x11_dir_mine=yes
fi
cleanup() {
    if [ "$(type -t before_cleanup)" = function ]; then before_cleanup; fi
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ "$x11_dir_mine" = yes ] && [ "$PIMBOLO_X11_DIR_WAS_THERE" = no ]; then
        rmdir /tmp/.X11-unix 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Qt and D-Bus keep their sockets here; left unset, Qt would make /tmp/runtime-$USER and leave it.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# -noreset: an X server resets whenever its last client leaves, and refuses connections meanwhile;
# the checks that come and go before a window manager or the game is connected would make a
# connection made then fail on a busy machine.
start_screen() {
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local xvfb=$xvfb_pid
    pids+=("$xvfb")
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$work/display" ]; then
        echo "FAIL: Xvfb started no screen (it ended, or gave no display within 10 seconds). Its output:" >&2
        cat "$work/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$(cat "$work/display")"
    unset WAYLAND_DISPLAY
}

# True once a window manager has taken the screen: the root window names the manager's own window
# in _NET_SUPPORTING_WM_CHECK, and that window carries the manager's name.
wm_ready() {
    local check
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*$') || return 1
    xprop -id "$check" -notype _NET_WM_NAME 2>/dev/null | grep -q '= "'
}

# True once the window manager's event loop runs: asked through the root window for one desktop,
# it says so there. Openbox takes the screen before it is done starting, and a window mapped in
# between is never shown.
wm_answers() {
    xdotool set_num_desktops 1 2>/dev/null || return 1
    for _ in 1 2 3 4 5; do
        [ "$(xprop -root -notype _NET_NUMBER_OF_DESKTOPS 2>/dev/null | grep -o '[0-9]*$')" = 1 ] && return 0
        sleep 0.02
    done
    return 1
}

# The game starts only after this: a window mapped while openbox is still starting is never shown.
# Openbox keeps its log under XDG_CACHE_HOME: here, in the scratch folder, not in the home.
start_wm() {
    XDG_CACHE_HOME="$work/cache" openbox >"$work/openbox.log" 2>&1 &
    local wm=$!
    pids+=("$wm")
    for _ in $(seq 100); do
        wm_ready && wm_answers && return 0
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.05
    done
    echo "FAIL: openbox did not take the screen $DISPLAY (it ended, or had not within 10 seconds). Its output:" >&2
    cat "$work/openbox.log" "$work/cache/openbox/openbox.log" >&2 2>/dev/null || true
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "Xvfb had ended meanwhile. Its output:" >&2
        cat "$work/xvfb.log" >&2
    fi
    return 1
}

# wait_for SECONDS COMMAND...: runs the check COMMAND until it holds, for up to SECONDS: a bounded
# wait for a state that the screen or a process shows.
wait_for() {
    local until=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$until" ] || return 1
        sleep 0.05
    done
}

# Created is not enough: a window counts once the window manager has mapped it and it can be seen.
wait_window() {
    local name=$1 tries=$((${2:-20} * 20)) wid
    for _ in $(seq "$tries"); do
        for wid in $(xdotool search --name "$name" 2>/dev/null); do
            if xwininfo -id "$wid" 2>/dev/null | grep -q 'Map State: IsViewable'; then
                echo "$wid"
                return 0
            fi
        done
        sleep 0.05
    done
    return 1
}
