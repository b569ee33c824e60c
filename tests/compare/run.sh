#!/usr/bin/env bash
# run.sh: the three front ends compared side by side (compare.py): builds what the comparison plays
# (the Qt program and the game's facts, Pimbolo.exe and the page) with their presets, gets the
# page's browser driver (npm ci, pinned by tests/web's lock file) and compares. The pictures, the
# montage of the five states and the logs go to build/compare. Build jobs: CMAKE_BUILD_PARALLEL_LEVEL.
set -euo pipefail
cd "$(dirname "$0")/../.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export NODE_PATH=/usr/share/nodejs  # emscripten's own node modules, whatever node is first on PATH
out=$PWD/build/compare
mkdir -p "$out"

echo "== building the Qt program, Pimbolo.exe and the page"
build() { /usr/bin/python3 -B scripts/build.py "$1" --log "$out/$1-build.log" "${@:2}"; }
build release --target pimbolo -DBUILD_TESTING=ON  # and the game's facts, written as it is configured
build mingw --target Pimbolo
build web --target pimbolo_site

echo "== the page's browser driver (npm ci)"
mkdir -p "$out/npm"
cp tests/web/package.json tests/web/package-lock.json "$out/npm/"
/usr/bin/python3 -B scripts/npm.py "$out/npm" "$out/npm-ci.log"

echo "== the five states on each front end, side by side"
# Debian's Python: the one with Pillow, whatever python3 comes first on PATH.
/usr/bin/python3 -B tests/compare/compare.py --qt build/release/qt/pimbolo --facts build/release/facts.json \
    --exe build/mingw/win32/Pimbolo.exe --site build/web/site --puppeteer "$out/npm" --out "$out" "$@"
