#!/usr/bin/env bash
# test.sh [STAGE...]: installs what the named stages need, builds and runs their tests, and ends with
# one line that sums up the stages. With no name it runs every stage, as CI does. A failed stage does
# not stop the ones after it. The user's home and /tmp are left as they were: every stage runs with
# its home, caches, runtime and temporary folders in one scratch folder, removed at the end, and a
# last check fails the run if anything outside it changed.
set -uo pipefail
cd "$(dirname "$0")/.."
cores=$(nproc)

all_stages=(linux windows web compare release readme)
declare -A titles=(
    [linux]="the Linux program: every test under AddressSanitizer and UndefinedBehaviorSanitizer, then on the release build that ships, and its package"
    [windows]="the Windows program, cross-built and run under Wine, with no locale set"
    [web]="the page: the rules as WebAssembly, then the page in Chromium and Firefox"
    [compare]="the three front ends side by side: the same five states compared region by region"
    [release]="the release files, built twice to the same bytes, and each of them installed and played"
    [readme]="the README's own commands, run in a clone of this commit"
)
usage() { echo "usage: $0 [${all_stages[*]}]...  (no name: every stage)" >&2; exit 2; }
stages=()
for name in "$@"; do
    [ -n "${titles[$name]:-}" ] || usage
    [[ " ${stages[*]} " == *" $name "* ]] || stages+=("$name")
done
[ ${#stages[@]} -gt 0 ] || stages=("${all_stages[@]}")

# Builds quietly; a failed build shows the end of its log (kept in the build tree).
build() {
    local preset=$1 log=build/$1-build.log
    shift
    mkdir -p build
    { cmake --preset "$preset" "$@" && cmake --build --preset "$preset" -j "$cores"; } >"$log" 2>&1 ||
        { tail -n 60 "$log" >&2; echo "FAIL: the $preset build; its log is $log" >&2; return 1; }
    echo "built the $preset preset"
}

stage_packages() { bash scripts/install-deps.sh "${stages[@]}"; }
stage_linux() {
    # Failed tests and their output, and the totals; not a line for every test that passed.
    quiet_passes() { grep -Ev '^ *(Start +[0-9]+: |[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$)'; }
    build asan
    ctest --preset asan -j "$cores" | quiet_passes
    # The Release build the package ships, with its tests: the real program on a virtual screen
    # too, where timing differs from the sanitizers' build.
    build release
    ctest --preset release -j "$cores" | quiet_passes
    bash scripts/check-package.sh build/release
}
# Run with no locale at all, as in containers and fresh systems: the game's Japanese face names
# must reach Wine intact whatever the locale.
stage_windows() {
    unset LANG LANGUAGE $(compgen -e | grep '^LC_' || true)
    bash scripts/test-windows.sh
}
stage_web() { bash scripts/test-web.sh; }
# Qt and Wine on virtual screens of their own, the page in Chromium: each played through its real
# events into the same five states, their pictures compared; the montage goes to build/compare.
stage_compare() { bash tests/compare/run.sh; }
stage_release() { bash scripts/test-release.sh; }
stage_readme() { bash scripts/test-readme.sh; }

# What the home and /tmp hold: every path under the home with its size and time, and the entries
# of /tmp itself with their owner. The scratch folder, this checkout (its build trees are the
# tests' own, and it may well lie in the home), and paths matching the patterns in
# $PIMBOLO_CHECK_IGNORE (for a developer whose other programs use /tmp meanwhile), are left out.
home=$HOME
snapshot() {
    local skip=(-path "$scratch" -prune -o -path "$PWD" -prune -o) pattern patterns
    # Split on blanks but never expanded here: a pattern is find's to match (/tmp/* takes dot files
    # and whatever appears meanwhile), not the shell's to match against what exists now.
    read -r -a patterns <<<"${PIMBOLO_CHECK_IGNORE:-}"
    for pattern in "${patterns[@]}"; do skip+=(-path "$pattern" -prune -o); done
    # /tmp first, before sort may spill into it; names end with a tab, as they may hold spaces.
    {
        find /tmp -mindepth 1 -maxdepth 1 "${skip[@]}" -printf '%p\t%u %y\n'
        find "$home" -xdev "${skip[@]}" \( -type d -printf '%p\tdir\n' \) -o -printf '%p\t%s %T@\n'
    } 2>/dev/null | LC_ALL=C sort -S 512M
}

results=()
passed=0
failed=0
# Each stage runs in a shell of its own so that `set -e` holds inside it.
run_stage() {
    local title=$1 fn=$2 start=$SECONDS status=ok
    echo "== $title"
    bash -c "set -euo pipefail; cores=$cores; stages=(${stages[*]}); $(declare -f build "$fn"); $fn" || status=FAIL
    local took=$((SECONDS - start))
    took="$((took / 60))m$((took % 60))s"
    echo "   ($status, $took)"
    results+=("$(printf '%-5s %-7s %s' "$status" "$took" "$title")")
    if [ "$status" = ok ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}
summary() {
    echo "== summary"
    printf '  %s\n' "${results[@]}"
    echo "stages: $passed passed, $failed failed"
}

scratch=$(mktemp -d)
before=$(snapshot)
# The X socket folder: made by Xvfb where there is none (and by x11-common's install); the stages
# inherit what was there, and an empty one that was not goes again before the check.
x11_dir_mine=no
if [ -z "${PIMBOLO_X11_DIR_WAS_THERE:-}" ]; then
    export PIMBOLO_X11_DIR_WAS_THERE=$([ -d /tmp/.X11-unix ] && echo yes || echo no)
    x11_dir_mine=yes
fi
trap 'rm -rf "$scratch"' EXIT

run_stage "the Debian packages these stages need" stage_packages
if [ "$failed" -gt 0 ]; then
    summary
    exit 1
fi
# Set only now: a failed apt-get keeps its log in /tmp for the user to read.
moved=(HOME TMPDIR XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME npm_config_cache)
saved_env=$(declare -p "${moved[@]}" 2>/dev/null || true)
export HOME=$scratch/home TMPDIR=$scratch/tmp XDG_RUNTIME_DIR=$scratch/runtime
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
export XDG_STATE_HOME=$HOME/.local/state npm_config_cache=$HOME/.npm
mkdir -p "$HOME" "$TMPDIR"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
for name in "${stages[@]}"; do
    run_stage "${titles[$name]}" "stage_$name"
done

rm -rf "$scratch"
trap - EXIT
if [ "$x11_dir_mine" = yes ] && [ "$PIMBOLO_X11_DIR_WAS_THERE" = no ]; then
    rmdir /tmp/.X11-unix 2>/dev/null || true
fi
unset "${moved[@]}"
eval "$saved_env"
echo "== the home folder and /tmp as they were"
changes=$(diff <(echo "$before") <(snapshot) | sed -nE 's/^< ([^\t]*)\t.*/  changed or removed: \1/p; s/^> ([^\t]*)\t.*/  added or changed: \1/p')
if [ -z "$changes" ]; then
    results+=("ok            the home folder and /tmp as they were")
    passed=$((passed + 1))
else
    echo "FAIL: the tests changed these, outside their scratch folder:" >&2
    echo "$changes" | LC_ALL=C sort -u | head -n 40 >&2
    results+=("FAIL          the home folder and /tmp as they were")
    failed=$((failed + 1))
fi
summary
[ "$failed" -eq 0 ]
