#!/usr/bin/env bash
# test-web.sh: the test command's web stage alone: the rules' tests as WebAssembly under node, then
# the page in headless Chromium and Firefox (scripts/test.py says what it does).
exec bash "$(dirname "$0")/test.sh" web
