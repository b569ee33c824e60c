#!/usr/bin/python3
"""screenshot.py [OUT.png]: builds the game, starts it on a private virtual screen with a window
manager and saves what a player would see, once the window is up and has painted its first frame
(scripts/screenshot.sh runs it; OUT.png is relative to where the command was given, pimbolo.png
unless told)."""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from build import build  # noqa: E402
from game import Bench, Failure, Game, Layout  # noqa: E402


def main(argv):
    if len(argv) > 1 or argv[:1] and argv[0].startswith("-"):
        print(__doc__.split("\n\n")[0], file=sys.stderr)
        return 2
    out = os.path.abspath(argv[0] if argv else "pimbolo.png")
    if not build("release", targets=["pimbolo"], options=["-DBUILD_TESTING=OFF"]):
        return 1
    tree = os.path.join(ROOT, "build", "release")
    # A screen, a home and a scratch folder of its own, ended however this ends.
    os.environ.pop("PIMBOLO_SCREEN", None)
    bench = Bench((1024, 768))
    try:
        # Up once the window is mapped and viewable and the screen shows its red floor bar where the
        # layout has it; the frame's decorations once openbox has handled everything before.
        Game(os.path.join(tree, "qt", "pimbolo"), Layout(os.path.join(tree, "facts.json")), bench.screen,
             bench.work).start()
        bench.screen.window_manager_caught_up()
        bench.screen.grab(0, 0, *bench.screen.size).save(out)
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        bench.end()
    print(f"saved {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
