#!/usr/bin/env bash
# test-readme.sh [NAME...]: runs the commands the README gives, as a new user would, in one scratch
# clone of the committed HEAD on a private virtual screen with a window manager. Each is bounded in
# time and judged by what its user would see: the window and its caption, the saved picture, the
# served page, the figures. The commands' own output goes to logs in build/readme/; it ends with one
# line "N passed, N failed". A command in the README that this script does not know fails it. With
# names (play, screenshot, ...: the values of `checks` below), only those run.
# The whole script is read before any of it runs, so an edit made meanwhile cannot change a run.
{
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD
bash scripts/install-deps.sh readme || exit 1

# What this stage does with each command the README gives: the check that runs it, or why not.
declare -A checks=(
    ["bash scripts/install-deps.sh test"]=install-deps
    ["cmake --workflow --preset release"]=workflow-release
    ["dpkg-buildpackage -b -us -uc -Pnocheck"]=package-by-hand
    ['as_root=$([ "$(id -u)" -eq 0 ] || echo sudo)']=package-by-hand
    ['$as_root apt-get install ../pimbolo_*.deb']=package-by-hand
    ["man 6 pimbolo"]=package-by-hand
    ["bash scripts/play.sh"]=play
    ["bash scripts/screenshot.sh shot.png"]=screenshot
    ["bash bench/run.sh"]=bench
    ["bash bench/run.sh --short"]=bench
    ["cmake --preset web && cmake --build --preset web"]=web-by-hand
    ["bash scripts/play-web.sh"]=play-web
    ["bash scripts/play-windows.sh"]=play-windows
    ["cmake --workflow --preset asan"]=workflow-asan
)
declare -A not_run=(
    ["bash scripts/test.sh"]="the test command itself"
    ["bash scripts/test.sh readme"]="the test command itself, with this stage alone"
    ["bash scripts/release.sh"]="the test command's release stage runs it, twice"
    ["bash scripts/test.sh release"]="the test command itself, with its release stage"
    ["bash scripts/test.sh linux web"]="the test command itself, with two of its stages"
    ["bash scripts/test.sh compare"]="the test command itself, with its compare stage"
    ["bash scripts/install-deps.sh LIST..."]="the command's form; it runs here as install-deps.sh test"
    ["bash scripts/install.sh"]="it installs the game on this machine; the linux stage checks the package it installs"
    ["sudo apt-get remove pimbolo"]="it removes the installed game from this machine"
    ["bash scripts/test-windows.sh"]="the test command's windows stage"
    ["bash scripts/test-web.sh"]="the test command's web stage"
    ["cmake --workflow --preset fuzz"]="the test command's linux stage builds the fuzz preset and runs its test"
    ["bash packaging/chroot.sh build build/chroots/build.tar"]="the release stage makes this chroot once for its run"
    ["bash packaging/chroot.sh base build/chroots/base.tar.gz"]="the release stage makes this chroot once for its run"
    ["bash scripts/release.sh --chroot build/chroots/build.tar deb arm64 armhf"]="the release stage runs release.sh with its chroot, twice"
    ["lintian --pedantic dist/pimbolo_*.dsc dist/pimbolo_*.deb"]="the release stage runs lintian on every file of the source package and the packages"
    ["autopkgtest dist/pimbolo_*_amd64.deb dist/pimbolo_*.dsc -- unshare --release bookworm --tarball build/chroots/base.tar.gz"]="the release stage runs autopkgtest"
    ["piuparts --basetgz build/chroots/base.tar.gz --distribution bookworm --keep-sources-list dist/pimbolo_*_amd64.deb"]="the release stage runs piuparts, with an upgrade too"
    ["reprotest --vary=+all,-user_group dist/pimbolo_*.dsc -- null"]="the release stage runs reprotest"
)
# The order the checks run in: each build is made once and used by the checks after it.
order=(install-deps workflow-release package-by-hand play screenshot bench web-by-hand play-web play-windows
       workflow-asan)

passed=0
failed=0
pass() { echo "  ok: $*"; passed=$((passed + 1)); }
flunk() { echo "  FAIL: $*"; failed=$((failed + 1)); }

source scripts/screen.sh
# Wine keeps its server's socket under TMPDIR; builds keep their temporary files there.
export TMPDIR="$work/tmp"
mkdir "$TMPDIR"
# The workflows build and test on every core, as the scripts do.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)} CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
logs=$root/build/readme
rm -rf "$logs"
mkdir -p "$logs"
# The clone is where a new user might keep it: in a folder whose name has a space, Japanese
# characters and a quote, reached through a symbolic link.
mkdir "$work/My Games ゲーム's"
ln -s "My Games ゲーム's" "$work/via a link"
clone="$work/via a link/pimbolo"
git clone --quiet "$root" "$clone" || { echo "FAIL: could not clone $root"; exit 1; }
echo "in a clone of $(git -C "$clone" log -1 --format='%h %s' | cut -c1-80)"

# The README's commands: the lines of its sh blocks, without their comments, and the code spans
# in its text that start as a command does.
readme_commands() {
    awk '/^```sh/ {block = 1; next} /^```/ {block = 0} block' "$clone/README.md" | sed -E 's/[[:space:]]+#.*//'
    grep -oE '`(bash|cmake|sudo|man) [^`]*`' "$clone/README.md" | tr -d '`'
}
# Each check's commands, in the README's order.
declare -A wanted=()
while read -r cmd; do
    [ -n "$cmd" ] || continue
    if [ -n "${checks[$cmd]:-}" ]; then
        wanted[${checks[$cmd]}]+="${wanted[${checks[$cmd]}]:+; }$cmd"
    elif [ -z "${not_run[$cmd]:-}" ]; then
        echo "== $cmd"
        flunk "the README gives this command and this stage does not run it"
    fi
done < <(readme_commands | awk '!seen[$0]++')
if [ $# -gt 0 ]; then
    for name in "$@"; do [[ " ${order[*]} " == *" $name "* ]] || { echo "usage: $0 [${order[*]}]" >&2; exit 2; }; done
    for name in "${order[@]}"; do [[ " $* " == *" $name "* ]] || unset "wanted[$name]"; done
fi

# run SECONDS LOG COMMAND: runs the command as the README gives it, in the clone, bounded in time.
run() {
    local seconds=$1 log=$2
    shift 2
    (cd "$clone" && timeout -k 10 "$seconds" bash -c "$*") >"$logs/$log" 2>&1
    local status=$?
    [ "$status" -ne 124 ] || echo "  (stopped after $seconds seconds)"
    return "$status"
}
# The end of a command's log, after a failure.
show() { tail -n "${2:-20}" "$logs/$1" | sed 's/^/    | /'; }

# start LOG COMMAND: starts a command that keeps running (a game, a server) in a process group
# of its own, and sets BG to its id.
start() {
    local log=$1
    shift
    (cd "$clone" && exec setsid bash -c "$*") >"$logs/$log" 2>&1 &
    BG=$!
    pids+=("$BG")
}
# stop: ends what start started, with everything it started in turn.
stop() {
    kill -- -"$BG" 2>/dev/null || true
    wait "$BG" 2>/dev/null || true
}
# ended SECONDS: waits for what start started to end by itself and sets STATUS to its exit status.
ended() {
    for _ in $(seq $(($1 * 10))); do kill -0 "$BG" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$BG" 2>/dev/null; then
        stop
        return 1
    fi
    STATUS=0
    wait "$BG" || STATUS=$?
}

# layout NAME: a value of the game's layout table, as the clone's first build wrote it in its facts
# (facts.json): "caption" for the window's caption, or a part's place "LEFT TOP WIDTH HEIGHT" (End,
# Floor, Ball1 to Ball9).
layout() {
    /usr/bin/python3 - "$clone/build" "$1" <<'EOF'
import json, os, sys
builds, want = sys.argv[1], sys.argv[2]
made = [os.path.join(builds, b, 'facts.json') for b in ('release', 'asan', 'mingw', 'web')]
made = [f for f in made if os.path.exists(f)]
if not made:
    sys.exit('no build of the clone has written its facts.json yet')
with open(made[0], encoding='utf-8') as f:
    facts = json.load(f)
if want == 'caption':
    sys.stdout.buffer.write(facts['caption'].encode('utf-8') + b'\n')
    sys.exit()
role, ball = ('Ball', int(want[4:])) if want.startswith('Ball') else ({'End': 'EndButton', 'Floor': 'FloorBar'}[want], 0)
part = next(p for p in facts['parts'] if p['role'] == role and p['ball'] == ball)
print(part['left'], part['top'], part['width'], part['height'])
EOF
}

# window_checks WID WHAT: the window's caption is the game's, and a click on End closes it.
click_end() {
    local wid=$1 ox oy left top width height
    ox=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {print $4}')
    oy=$(xwininfo -id "$wid" | awk '/Absolute upper-left Y/ {print $4}')
    read -r left top width height < <(layout End)
    xdotool mousemove --sync $((ox + left + width / 2)) $((oy + top + height / 2)) click 1
}
# True once the window, where the window manager put it, shows its red floor bar where the layout
# has it: the game has painted, and takes clicks.
floor_bar_shown() {
    local ox oy left top width height
    ox=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}')
    oy=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}')
    read -r left top width height < <(layout Floor)
    [ -n "$ox" ] && [ "$(import -window root -crop "1x1+$((ox + left + width / 2))+$((oy + top + height / 2))" \
        -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}')" = "#FF0000" ]
}
caption_is_the_games() {
    local shown
    shown=$(xdotool getwindowname "$1")
    [ "$shown" = "$(layout caption)" ] || { flunk "$2: the window's caption is '$shown'"; return 1; }
}

check_install-deps() {
    if run 600 install-deps.log "bash scripts/install-deps.sh test"; then
        pass "it has every package the tests need$(grep -q '^done' "$logs/install-deps.log" && echo ', after installing some')"
    else
        show install-deps.log
        flunk "it failed"
    fi
}

check_workflow() {
    local preset=$1
    if ! run 3000 "workflow-$preset.log" "cmake --workflow --preset $preset"; then
        grep -E '\*\*\*Failed|\*\*\*Timeout|tests failed|error' "$logs/workflow-$preset.log" | head -n 20 | sed 's/^/    | /'
        flunk "the $preset workflow failed; its log is build/readme/workflow-$preset.log"
        return
    fi
    local summary
    summary=$(grep -E '^[0-9]+% tests passed' "$logs/workflow-$preset.log")
    [ -n "$summary" ] || { flunk "the $preset workflow ran no tests"; return; }
    pass "built, and $summary"
}
check_workflow-release() { check_workflow release; }
check_workflow-asan() { check_workflow asan; }

# The lines by hand, but for the install that would change this machine: the .deb is made, holds
# the program, and its manual page reads as `man 6 pimbolo` would show it once installed.
# dpkg-buildpackage writes it into the folder above the clone's.
check_package-by-hand() {
    rm -f "$clone"/../pimbolo_*
    if ! run 1200 package-build.log "dpkg-buildpackage -b -us -uc -Pnocheck"; then
        show package-build.log
        flunk "dpkg-buildpackage failed"
        return
    fi
    local debs=("$clone"/../pimbolo_*_"$(dpkg --print-architecture)".deb)
    [ -f "${debs[0]}" ] || { flunk "dpkg-buildpackage made no ../pimbolo_*.deb"; return; }
    dpkg-deb -c "${debs[0]}" | grep ' \./usr/games/pimbolo$' >/dev/null || { flunk "the .deb has no /usr/games/pimbolo"; return; }
    # The install line as the README gives it, but only simulated: apt-get says what it would do.
    local install='as_root=$([ "$(id -u)" -eq 0 ] || echo sudo); $as_root apt-get install --simulate ../pimbolo_*.deb'
    if ! run 300 package-install.log "$install"; then
        show package-install.log
        flunk "apt-get cannot install the package the README's lines make"
        return
    fi
    local unpacked=$work/unpacked
    dpkg-deb -x "${debs[0]}" "$unpacked"
    MANPATH=$unpacked/usr/share/man MANWIDTH=80 man 6 pimbolo >"$logs/man.txt" 2>&1 </dev/null
    grep -q '^NAME' "$logs/man.txt" && grep -qi 'pimbolo' "$logs/man.txt" ||
        { show man.txt; flunk "man 6 pimbolo shows no manual page"; return; }
    pass "made $(basename "${debs[0]}") with /usr/games/pimbolo, apt-get would install it, and man 6 pimbolo reads its page"
}

check_play() {
    start play.log "bash scripts/play.sh"
    local wid
    wid=$(wait_window '^Pimbolo' 1200) || { stop; show play.log; flunk "no window appeared"; return; }
    caption_is_the_games "$wid" play.sh || { stop; return; }
    wait_for 30 floor_bar_shown "$wid" || { stop; flunk "the window shows no floor bar where the layout has it"; return; }
    click_end "$wid"
    ended 10 || { flunk "End did not close the game"; return; }
    [ "$STATUS" -eq 0 ] || { show play.log; flunk "the game ended with status $STATUS"; return; }
    pass "the window appeared with its caption, and End closed it with exit status 0"
}

# shot_shows_game PNG: the picture shows the game's window: the floor bar where the layout puts it,
# and every ball in place above it, its outline and middle as its own picture has them.
shot_shows_game() {
    /usr/bin/python3 - "$1" "$clone/pictures" "$(layout Floor)" "$(for n in $(seq 9); do echo "$(layout "Ball$n")"; done)" <<'EOF'
import sys
from PIL import Image
shot, pictures, floor, balls = sys.argv[1], sys.argv[2], [int(v) for v in sys.argv[3].split()], sys.argv[4]
im = Image.open(shot).convert('RGB')
px = im.load()
red = (255, 0, 0)
fl, ft, fw, fh = floor
def floor_bar_at(x, y):
    corners = ((0, 0), (fw - 1, 0), (0, fh - 1), (fw - 1, fh - 1), (fw // 2, fh // 2))
    return (px[x - 1, y] != red and px[x, y - 1] != red and px[x + fw, y] != red
            and all(px[x + dx, y + dy] == red for dx, dy in corners))
found = next(((x, y) for y in range(1, im.height - fh) for x in range(1, im.width - fw - 1)
              if px[x, y] == red and floor_bar_at(x, y)), None)
if not found:
    sys.exit('no red floor bar of %dx%d pixels in the picture' % (fw, fh))
ox, oy = found[0] - fl, found[1] - ft
for n, line in enumerate(balls.splitlines(), 1):
    left, top, width, height = (int(v) for v in line.split())
    ball = Image.open('%s/ball%d.bmp' % (pictures, n)).convert('RGB')
    for x, y in ((0, height // 2), (width // 2, 0), (width - 1, height // 2), (width // 2, height // 2)):
        if px[ox + left + x, oy + top + y] != ball.getpixel((x, y)):
            sys.exit('ball %d differs from its picture at (%d, %d)' % (n, x, y))
print('the floor bar and the nine balls, with the client area at %d,%d' % (ox, oy))
EOF
}
check_screenshot() {
    rm -f "$clone/shot.png"
    run 1200 screenshot.log "bash scripts/screenshot.sh shot.png" || { show screenshot.log; flunk "it failed"; return; }
    [ -s "$clone/shot.png" ] || { flunk "it saved no shot.png"; return; }
    local seen
    seen=$(shot_shows_game "$clone/shot.png" 2>&1) || { cp "$clone/shot.png" "$logs/"; flunk "shot.png: $seen (kept as build/readme/shot.png)"; return; }
    pass "shot.png shows $seen"
}

check_bench() {
    if ! run 1200 bench.log "bash bench/run.sh --short"; then
        show bench.log
        flunk "it failed"
        return
    fi
    local figure
    for figure in 'median' 'CPU per tick: game [0-9.]+ ms' 'instructions per tick .* [0-9]+, the whole window [0-9]+' \
        'start-up: game [0-9.]+ ms' 'peak RSS: game [0-9]+ kB' 'Idle: [0-9]+ system calls' \
        'Stopped: [0-9]+ system calls' 'BM_'; do
        grep -qE "$figure" "$logs/bench.log" || { show bench.log 40; flunk "it printed no figure matching '$figure'"; return; }
    done
    pass "it printed every figure and exited 0"
}

check_web-by-hand() {
    if ! run 1800 web-build.log "cmake --preset web && cmake --build --preset web"; then
        show web-build.log
        flunk "the page's build failed"
        return
    fi
    local site=$clone/build/web/site
    [ -s "$site/index.html" ] && compgen -G "$site/*.wasm" >/dev/null ||
        { flunk "build/web/site/ holds no index.html and .wasm"; return; }
    pass "built build/web/site/ with its page and its .wasm"
}

# play-web.sh on a free port: the page and the .wasm come from the address it prints, the .wasm
# as application/wasm, each as the site folder holds it.
check_play-web() {
    local port url=
    port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    start play-web.log "PIMBOLO_PORT=$port bash scripts/play-web.sh"
    for _ in $(seq 12000); do
        url=$(grep -oE 'http://127\.0\.0\.1:[0-9]+/' "$logs/play-web.log" | head -n 1)
        [ -z "$url" ] && kill -0 "$BG" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$url" ] || { stop; show play-web.log; flunk "it printed no address"; return; }
    local site=$clone/build/web/site wasm seen
    wasm=$(cd "$site" && ls ./*.wasm | head -n 1)
    seen=$(/usr/bin/python3 - "$url" "$site" "${wasm#./}" <<'EOF' 2>&1
import sys, urllib.request
url, site, wasm = sys.argv[1:]
def get(path):  # the server prints its address once it listens
    try:
        with urllib.request.urlopen(url + path, timeout=30) as r:
            return r.headers.get_content_type(), r.read()
    except OSError as error:
        sys.exit('nothing is served at %s%s: %s' % (url, path, error))
kind, body = get('')
if body != open(site + '/index.html', 'rb').read():
    sys.exit(url + ' does not serve the page in build/web/site/index.html')
kind, body = get(wasm)
if kind != 'application/wasm':
    sys.exit('%s comes as %s, not application/wasm' % (wasm, kind))
if body != open(site + '/' + wasm, 'rb').read():
    sys.exit(wasm + ' comes with other bytes than the site holds')
print('%s serves the page, and %s as application/wasm' % (url, wasm))
EOF
    )
    local status=$?
    stop
    if [ $status -eq 0 ]; then pass "$seen"; else show play-web.log; flunk "$seen"; fi
}

# Wine's server outlives the game by a few seconds; it goes before the next check.
wine_done() {
    WINEPREFIX="$clone/build/mingw/wineprefix" wineserver -k 2>/dev/null || true
    WINEPREFIX="$clone/build/mingw/wineprefix" wineserver -w 2>/dev/null || true
}
check_play-windows() {
    start play-windows.log "bash scripts/play-windows.sh"
    local wid
    wid=$(wait_window '^Pimbolo' 1200) || { stop; wine_done; show play-windows.log; flunk "no window appeared under Wine"; return; }
    caption_is_the_games "$wid" play-windows.sh || { stop; wine_done; return; }
    wait_for 60 floor_bar_shown "$wid" ||
        { stop; wine_done; flunk "the window under Wine shows no floor bar where the layout has it"; return; }
    click_end "$wid"
    if ! ended 20; then wine_done; flunk "the window appeared with its caption, but End did not close it"; return; fi
    wine_done
    [ "$STATUS" -eq 0 ] || { show play-windows.log; flunk "the game ended with status $STATUS"; return; }
    pass "the window appeared under Wine with its caption, and End closed it with exit status 0"
}

start_screen 1024x768 >/dev/null || exit 1
start_wm || exit 1
for name in "${order[@]}"; do
    [ -n "${wanted[$name]:-}" ] || continue
    echo "== ${wanted[$name]}"
    began=$SECONDS
    "check_$name"
    echo "  ($((SECONDS - began)) s)"
done
for cmd in "${!not_run[@]}"; do
    grep -qF -- "$cmd" "$clone/README.md" && echo "not run: $cmd (${not_run[$cmd]})"
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
exit
}
