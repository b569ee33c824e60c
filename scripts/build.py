#!/usr/bin/python3
"""build.py PRESET [--source DIR] [--log FILE] [--target NAME]... [CONFIGURE-OPTION...]: configures
and builds one of the project's presets quietly. The compiler's output goes to a log (FILE, or
build/PRESET-build.log under the source folder), shown only when the build fails: then its last
lines go to the error output with the log's name, and the exit status is 1. Build jobs:
CMAKE_BUILD_PARALLEL_LEVEL, or every core.

Every script of the project that builds goes through here; the test runner imports build()."""
import argparse
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(preset, source=ROOT, log=None, targets=(), options=(), tail=60):
    """Configures and builds PRESET in SOURCE; True when both succeed, else shows the log's end."""
    log = log or os.path.join(source, "build", f"{preset}-build.log")
    os.makedirs(os.path.dirname(os.path.abspath(log)), exist_ok=True)
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(len(os.sched_getaffinity(0)))
    steps = [["cmake", "--preset", preset, *options],
             ["cmake", "--build", "--preset", preset, "-j", jobs] + [a for t in targets for a in ("--target", t)]]
    with open(log, "wb") as out:
        for step in steps:
            if subprocess.call(step, cwd=source, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL):
                break
        else:
            return True
    with open(log, "rb") as done:
        lines = done.read().decode("utf-8", "replace").splitlines()
    sys.stdout.flush()
    print("\n".join(lines[-tail:]), file=sys.stderr)
    print(f"FAIL: the {preset} build; its log is {log}", file=sys.stderr, flush=True)
    return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("preset")
    parser.add_argument("--source", default=ROOT)
    parser.add_argument("--log")
    parser.add_argument("--target", action="append", default=[])
    args, options = parser.parse_known_args()
    return 0 if build(args.preset, args.source, args.log, args.target, options) else 1


if __name__ == "__main__":
    sys.exit(main())
