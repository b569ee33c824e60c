#!/usr/bin/python3
"""build.py PRESET [--source DIR] [--log FILE] [--target NAME]... [--say TEXT] [CONFIGURE-OPTION...]:
configures and builds one of the project's presets quietly. The compiler's output goes to a log
(FILE, or build/PRESET-build.log under the source folder), shown only when the build fails: then its
last lines go to the error output with the log's name, and the exit status is 1. With --say, TEXT is
printed once there is something to build: before a build tree's first configure, or as the build
starts its first step that makes something; an up-to-date build prints nothing. Build jobs:
CMAKE_BUILD_PARALLEL_LEVEL, or every core.

Every script of the project that builds goes through here; the test runner imports build()."""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# A step of the build, as Make's and Ninja's progress lines name it ("[ 40%] Building CXX object
# ...", "[3/7] Linking CXX executable ..."), but for the lines an up-to-date build prints too: a
# target found built, and Qt's look for sources to moc, which runs every time.
STEP = re.compile(rb"^\[\s*\d+(%|/\d+)\] (?!Built target |Automatic MOC and UIC for target )")


def made(step, source, out, making, env=None):
    """Runs STEP with its output to OUT, and calls MAKING at the first line of a build step that
    makes something. The step's exit status."""
    with subprocess.Popen(step, cwd=source, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          stdin=subprocess.DEVNULL, env=env) as running:
        for line in running.stdout:
            out.write(line)
            if making and STEP.match(line):
                making()
                making = None
    return running.returncode


def build(preset, source=ROOT, log=None, targets=(), options=(), tail=60, say=None, env=None):
    """Configures and builds PRESET in SOURCE; True when both succeed, else shows the log's end.
    SAY, where given, is printed once there is something to build. ENV: the environment the build
    runs in, where not this process's."""
    log = log or os.path.join(source, "build", f"{preset}-build.log")
    os.makedirs(os.path.dirname(os.path.abspath(log)), exist_ok=True)
    jobs = (os.environ if env is None else env).get("CMAKE_BUILD_PARALLEL_LEVEL") or str(len(os.sched_getaffinity(0)))
    steps = [["cmake", "--preset", preset, *options],
             ["cmake", "--build", "--preset", preset, "-j", jobs] + [a for t in targets for a in ("--target", t)]]
    told = False

    def tell():
        nonlocal told
        if say and not told:
            print(say, flush=True)
            told = True
    # Where the preset's tree is not configured yet, everything is to be built. Its folder is the
    # preset's own, build/PRESET, as every preset of the project has it.
    if not os.path.exists(os.path.join(source, "build", preset, "CMakeCache.txt")):
        tell()
    with open(log, "wb", buffering=0) as out:  # line by line, for anyone who follows the log
        for step in steps:
            if made(step, source, out, tell if say else None, env):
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
    parser.add_argument("--say")
    args, options = parser.parse_known_args()
    return 0 if build(args.preset, args.source, args.log, args.target, options, say=args.say) else 1


if __name__ == "__main__":
    sys.exit(main())
