#!/usr/bin/env bash
# test.sh: installs what is missing, builds everything and runs every test, stage by stage, and ends
# with one line that sums up the stages. A failed stage does not stop the ones after it.
set -uo pipefail
cd "$(dirname "$0")/.."
cores=$(nproc)

# One runtime folder for every stage, removed at the end: left unset, Qt makes /tmp/runtime-$USER.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_RUNTIME_DIR=$scratch

# Builds quietly; a failed build shows the end of its log (kept in the build tree).
build() {
    local preset=$1 log=build/$1-build.log
    shift
    mkdir -p build
    { cmake --preset "$preset" "$@" && cmake --build --preset "$preset" -j "$cores"; } >"$log" 2>&1 ||
        { tail -n 60 "$log" >&2; echo "FAIL: the $preset build; its log is $log" >&2; return 1; }
    echo "built the $preset preset"
}

stage_packages() { bash scripts/install-deps.sh test; }
stage_asan() {
    build asan
    # Failed tests and their output, and the totals; not a line for every test that passed.
    ctest --preset asan -j "$cores" | grep -Ev '^ *(Start +[0-9]+: |[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$)'
}
stage_release() {
    build release -DBUILD_TESTING=OFF
    bash scripts/check-package.sh build/release
}
stage_windows() { bash scripts/test-windows.sh; }
stage_web() { bash scripts/test-web.sh; }

results=()
passed=0
failed=0
# Each stage runs in a shell of its own so that `set -e` holds inside it.
run_stage() {
    local name=$1 fn=$2
    echo "== $name"
    if bash -c "set -euo pipefail; cores=$cores; $(declare -f build "$fn"); $fn"; then
        results+=("ok    $name")
        passed=$((passed + 1))
    else
        results+=("FAIL  $name")
        failed=$((failed + 1))
    fi
}
summary() {
    echo "== summary"
    printf '  %s\n' "${results[@]}"
    echo "stages: $passed passed, $failed failed"
}

run_stage "the Debian packages the tests need" stage_packages
if [ "$failed" -gt 0 ]; then
    summary
    exit 1
fi
# Every temporary file of the stages (Wine's server folder, lintian's database...) goes in the scratch
# folder too. Set only now: a failed apt-get keeps its log in /tmp for the user to read.
export TMPDIR=$scratch/tmp
mkdir "$TMPDIR"
run_stage "every test under AddressSanitizer and UndefinedBehaviorSanitizer" stage_asan
run_stage "the release build as installed and packaged" stage_release
run_stage "the Windows program, cross-built and run under Wine" stage_windows
if [ -f scripts/test-web.sh ]; then
    run_stage "the page in Chromium and Firefox" stage_web
else
    results+=("skip  the page in Chromium and Firefox (scripts/test-web.sh is not there yet)")
fi
summary
[ "$failed" -eq 0 ]
