#!/usr/bin/python3
"""clone.py setup WORK [LOGS] | clone.py end WORK: the clone of the committed HEAD that the README's commands
run in, set up and removed by CTest (FIXTURES_SETUP, FIXTURES_CLEANUP). It lies where a new user
might keep it: WORK/My Games ゲーム's/pimbolo, a folder whose name has a space, Japanese characters and
a quote, reached through the symbolic link WORK/via a link. The commands' temporary and runtime
folders are made in the run's own temporary folder ($TMPDIR, a plain path, whatever the checkout's),
named in WORK/scratch: tools such as lintian cannot take a temporary folder whose path has Japanese
letters in it. LOGS, for the commands' logs, is emptied at the setup."""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FOLDER = "My Games ゲーム's"
LINK = "via a link"


def clone_of(work):
    """Where the commands run: the clone, by the path through the link."""
    return os.path.join(work, LINK, "pimbolo")


def scratch_of(work):
    """The commands' own temporary folder and runtime folder, as the setup made them."""
    with open(os.path.join(work, "scratch"), encoding="utf-8") as named:
        scratch = named.read()
    return os.path.join(scratch, "tmp"), os.path.join(scratch, "runtime")


def setup(work, logs=None):
    if os.path.lexists(work):
        end(work)  # a clone left by a run that was stopped
    if logs:
        shutil.rmtree(logs, ignore_errors=True)
        os.makedirs(logs)
    os.makedirs(os.path.join(work, FOLDER))
    os.symlink(FOLDER, os.path.join(work, LINK))
    scratch = tempfile.mkdtemp(prefix="pimbolo-readme-")
    with open(os.path.join(work, "scratch"), "w", encoding="utf-8") as named:
        named.write(scratch)
    os.mkdir(os.path.join(scratch, "tmp"))
    os.mkdir(os.path.join(scratch, "runtime"), 0o700)
    clone = clone_of(work)
    if subprocess.run(["git", "clone", "--quiet", ROOT, clone], stdin=subprocess.DEVNULL).returncode != 0:
        print(f"FAIL: could not clone {ROOT} to {clone}", file=sys.stderr)
        return 1
    said = subprocess.run(["git", "-C", clone, "log", "-1", "--format=%h %s"], stdout=subprocess.PIPE,
                          stdin=subprocess.DEVNULL).stdout.decode("utf-8", "replace").strip()
    print(f"in a clone of {said[:80]}, at {clone}")
    return 0


def end(work):
    try:
        shutil.rmtree(os.path.dirname(scratch_of(work)[0]), ignore_errors=True)
    except OSError:
        pass  # a setup stopped before it made one
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    if not (len(sys.argv) in (3, 4) and sys.argv[1] == "setup" or len(sys.argv) == 3 and sys.argv[1] == "end"):
        sys.exit(__doc__.split("\n\n")[0])
    sys.exit(setup(*sys.argv[2:]) if sys.argv[1] == "setup" else end(sys.argv[2]))
