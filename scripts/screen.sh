# screen.sh: sourced by the scripts that need a screen of their own. It makes a scratch folder
# ($work), ends the processes listed in $pids and removes the folder on exit (after calling
# before_cleanup, if the script defines it), and start_screen [WIDTHxHEIGHT] starts a private Xvfb
# (1024x768 unless told) and exports DISPLAY, or fails saying why.
work=$(mktemp -d)
pids=()
# Xvfb makes the X socket folder where there is none; an empty one it made goes again at the end.
x11_dir_was_there=$([ -d /tmp/.X11-unix ] && echo yes || echo no)
cleanup() {
    if [ "$(type -t before_cleanup)" = function ]; then before_cleanup; fi
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ "$x11_dir_was_there" = no ]; then rmdir /tmp/.X11-unix 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Qt and D-Bus keep their sockets here; left unset, Qt would make /tmp/runtime-$USER and leave it.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

start_screen() {
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    local xvfb=$!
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
