#!/usr/bin/env bash
# run.sh: builds the benchmarks and prints every figure: tick accuracy, cost per tick against the
# bare-Qt floor, instructions per tick, start-up time and peak memory against the floor, system
# calls at rest, and the rules alone. Runs on a private virtual screen. With --short, every figure
# comes from fewer and shorter runs: a check that each benchmark works, not a measurement.
set -euo pipefail
short=no
case "${1:-}" in
    --short) short=yes ;;
    "") ;;
    *) echo "usage: $0 [--short]" >&2; exit 2 ;;
esac
# What each figure is measured over: the full runs, or the short ones.
if [ "$short" = yes ]; then
    accuracy_ticks=10 cost_ticks=20 cost_runs=1 launches=3 rest_s=2 rules_min_time=0.05
else
    accuracy_ticks=50 cost_ticks=100 cost_runs=3 launches=15 rest_s=10 rules_min_time=1
fi
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh bench
# A release build of its own (the bench preset), so that the benchmarks never change the release
# tree's settings.
tree=build/bench
CMAKE_BUILD_PARALLEL_LEVEL=${PIMBOLO_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}} /usr/bin/python3 -B scripts/build.py bench
b=$PWD/$tree/bench
game=$PWD/$tree/qt/pimbolo
# A scratch folder, and a virtual screen of its own with openbox (scripts/fixture.py), ended on exit
# with the game it started.
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    /usr/bin/python3 -B scripts/fixture.py end "$work/screen"
    rm -rf "$work"
}
trap cleanup EXIT
/usr/bin/python3 -B scripts/fixture.py screen "$work/screen" >/dev/null
DISPLAY=$(cat "$work/screen/display")
export DISPLAY
unset WAYLAND_DISPLAY
# Qt and D-Bus keep their sockets here; left unset, Qt would make /tmp/runtime-$USER and leave it.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# wait_window NAME SECONDS: the id of the first viewable window of that name, once there is one.
wait_window() { { timeout "$2" xdotool search --sync --onlyvisible --name "$1" || true; } | head -n 1; }
export QT_QPA_PLATFORM=xcb
export QT_LOGGING_RULES="*.debug=false;qt.qpa.*=false"

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
verdict() { awk -v r="$1" -v max="$2" 'BEGIN {print (r <= max) ? "within budget" : "OVER BUDGET"}'; }

echo "machine: $(nproc) cores, $(uname -m), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo

echo "== 1. tick accuracy: the real window through the 100, 80 and 60 ms periods (budget: median <= 0.5 ms, p95 <= 1 ms)"
"$b/bench_game" ticks "$accuracy_ticks" 2>/dev/null
echo

echo "== 2. cost per tick: one ball moving, against the floor's moving disc (budget <= 1.2x)"
floor_cpu=(); game_cpu=()
for _ in $(seq "$cost_runs"); do
    floor_cpu+=("$("$b/bench_floor" disc "$cost_ticks" 2>/dev/null | awk '{print $2}')")
    game_cpu+=("$("$b/bench_game" cost "$cost_ticks" 2>/dev/null | awk '{print $2}')")
done
f=$(printf '%s\n' "${floor_cpu[@]}" | median); g=$(printf '%s\n' "${game_cpu[@]}" | median)
r=$(ratio "$g" "$f")
echo "CPU per tick: game ${g} ms, floor ${f} ms (medians of $cost_runs runs of $cost_ticks ticks): ${r}x, $(verdict "$r" 1.2)"

instructions() {  # instructions of a run of bench_game cost TICKS [full], counted by callgrind
    local out="$work/callgrind.$RANDOM"
    QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out" "$b/bench_game" cost "$@" >/dev/null 2>&1
    awk '/^(summary|totals):/ {print $2; exit}' "$out"
}
per_tick() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.0f", (b - a) / 40}'; }
moved=$(per_tick "$(instructions 20)" "$(instructions 60)")
whole=$(per_tick "$(instructions 20 full)" "$(instructions 60 full)")
r=$(ratio "$moved" "$whole")
echo "instructions per tick (callgrind, ticks 21 to 60): repainting what moved ${moved}, the whole window ${whole}: ${r}, $(verdict "$r" 0.25) (budget <= 0.25)"
echo

echo "== 3. start-up to the first painted frame, and peak memory, against the floor's still window (budget <= 1.05x)"
: >"$work/floor.txt"; : >"$work/game.txt"
for _ in $(seq "$launches"); do
    "$b/bench_launch" 1 "$b/bench_floor" still 2>/dev/null >>"$work/floor.txt"
    "$b/bench_launch" 1 "$b/bench_startup" 2>/dev/null >>"$work/game.txt"
done
fs=$(awk '{print $2}' "$work/floor.txt" | median); gs=$(awk '{print $2}' "$work/game.txt" | median)
fm=$(awk '{print $4}' "$work/floor.txt" | median); gm=$(awk '{print $4}' "$work/game.txt" | median)
r=$(ratio "$gs" "$fs")
echo "start-up: game ${gs} ms, floor ${fs} ms (medians of $launches): ${r}x, $(verdict "$r" 1.05)"
r=$(ratio "$gm" "$fm")
echo "peak RSS: game ${gm} kB, floor ${fm} kB (medians of $launches): ${r}x, $(verdict "$r" 1.05)"
echo

echo "== 4. rest: system calls of the real program over $rest_s s while Idle and while Stopped"
rest() {  # the system calls of PID over $rest_s seconds: their number and names
    timeout -s INT "$rest_s" strace -f -c -p "$1" 2>"$work/strace.txt" >/dev/null || true
    awk '$NF == "total" {total = $4} $1 ~ /^[0-9.]+$/ && $NF != "total" {names = names " " $NF}
         END {printf "%d%s", total, names ? " (" substr(names, 2) ")" : ""}' "$work/strace.txt"
}
"$game" >/dev/null 2>&1 &
pid=$!; pids+=("$pid")
wid=$(wait_window '^Pimbolo' 20)
[ -n "$wid" ] || { echo "FAIL: the game showed no window" >&2; exit 1; }
sleep 1
echo "Idle: $(rest "$pid") system calls in $rest_s s"
ox=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {print $4}')
oy=$(xwininfo -id "$wid" | awk '/Absolute upper-left Y/ {print $4}')
xdotool mousemove $((ox + 440)) $((oy + 56)) click 1 mousemove $((ox + 24)) $((oy + 296)) click 1
# Ball 1 rises, comes back and falls: the verdict box opens.
box=$(wait_window '^pimbolo$' 30)
[ -n "$box" ] || { echo "FAIL: no verdict box opened" >&2; exit 1; }
xdotool windowfocus --sync "$box" key Return
sleep 1
echo "Stopped: $(rest "$pid") system calls in $rest_s s"
kill "$pid"
echo

echo "== 5. the rules alone: whole games on the headless window"
"$b/bench_rules" --benchmark_min_time="$rules_min_time" 2>/dev/null | grep BM_
