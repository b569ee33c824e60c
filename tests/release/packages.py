#!/usr/bin/python3
"""packages.py ARCH GROUP [unittest options]: the package checks (tests/package) of the release's
package for ARCH, as sbuild made it, with the window's caption from the first build's facts: the
same checks as each build's own package gets."""
import os
import runpy
import sys

from release import DIST, FACTS, ROOT, VERSION

if len(sys.argv) < 3:
    sys.exit(__doc__.split("\n\n")[0])
deb = os.path.join(DIST, f"pimbolo_{VERSION}_{sys.argv[1]}.deb")
checks = os.path.join(ROOT, "tests", "package", "package_test.py")
sys.argv = [checks, "--deb", deb, FACTS, *sys.argv[2:]]
runpy.run_path(checks, run_name="__main__")
