#!/usr/bin/env bash
# test.sh: installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
jobs=$(nproc)

echo "== every test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== the release build as installed and packaged"
cmake --preset release -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset release -j "$jobs"
bash scripts/check-package.sh build/release

echo "== the Windows program, cross-built and run under Wine"
bash scripts/test-windows.sh
