#!/usr/bin/env bash
# test-windows.sh: the test command's windows stage alone: Pimbolo.exe and its tests, cross-built and
# run under Wine with no locale set (scripts/test.py says what it does).
exec bash "$(dirname "$0")/test.sh" windows
