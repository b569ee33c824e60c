#!/usr/bin/env python3
# no_display_test.py: the real program started where there is no display to show it on (no DISPLAY
# or WAYLAND_DISPLAY, as from a plain ssh session or a service), and where its display does not
# answer: it ends with exit code 1 and one line that says why, not Qt's abort (exit 134, a core
# file) after a hint about reinstalling.
# Usage: no_display_test.py PATH/TO/pimbolo [unittest options]  (through $PIMBOLO_EMULATOR where one is named)
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

import game

if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: no_display_test.py PATH/TO/pimbolo [unittest options]")
    PROGRAM = os.path.realpath(sys.argv.pop(1))


def free_display():
    """A display number that no X server on this machine listens on."""
    number = 4711
    while os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
        number += 1
    return number


class NoDisplay(unittest.TestCase):
    def test_says_why_in_one_line(self):
        game.check_runs_here(PROGRAM)
        dead = free_display()
        cases = [
            ("no display set", {},
             "pimbolo: cannot open the display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session"),
            ("an X display that does not answer", {"DISPLAY": f":{dead}", "QT_QPA_PLATFORM": "xcb"},
             f'pimbolo: cannot open the display ":{dead}"; start it from a desktop session'),
        ]
        for what, settings, said in cases:
            with self.subTest(what):
                work = tempfile.mkdtemp(prefix="pimbolo-no-display-")
                self.addCleanup(shutil.rmtree, work, ignore_errors=True)
                os.mkdir(os.path.join(work, "runtime"), 0o700)
                env = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
                env.update(settings, XDG_RUNTIME_DIR=os.path.join(work, "runtime"))
                done = subprocess.run([*game.emulator(), PROGRAM], cwd=work, env=env, capture_output=True, timeout=20,
                                      stdin=subprocess.DEVNULL,
                                      preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
                err = done.stderr.decode(errors="replace")
                self.assertEqual(done.returncode, 1, f"{what}: exit code {done.returncode}, not 1; it said:\n{err}")
                self.assertEqual(err.count("\n"), 1, f"{what}: not one line on stderr:\n{err}")
                self.assertEqual(err.rstrip("\n"), said, what)
                self.assertEqual(done.stdout, b"", f"{what}: wrote to stdout")


if __name__ == "__main__":
    unittest.main(verbosity=2)
