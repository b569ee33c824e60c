# release.py: what the release checks share. The folder of the run (build/release-check: the builds
# and the logs, kept, and Wine's prefix while the run lasts), the scratch folder (the chroots, the
# tools' homes and temporary files, the unpacked files: under TMPDIR, on a plain path whatever the
# checkout's, as lintian reads only ASCII paths right; removed at the end), the version and the one higher that the upgrades go
# to, the release's files, and the commands the checks run with their logs.
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from fixtures import Failure, scratch_home  # noqa: E402

CHECK = os.path.join(ROOT, "build", "release-check")
SCRATCH = os.path.join(tempfile.gettempdir(), f"pimbolo-release-check-{os.getuid()}")
CHROOTS = os.path.join(SCRATCH, "chroots")
DIST = os.path.join(CHECK, "a", "dist")            # the first build's files, the release's
OTHER = os.path.join(CHECK, "b")                    # the second build's folder
COPY = os.path.join(OTHER, "リリース の 写し")       # its copy of the sources
OTHER_DEBIAN = os.path.join(CHECK, "b-debian")      # its Debian packages' build, apart
NEXT = os.path.join(CHECK, "next")                  # a copy one version higher, and its build
NEXT_SOURCES = os.path.join(NEXT, "src")
NEXT_DIST = os.path.join(NEXT, "dist")
# The first build's facts: the window's caption, as the programs it released show it.
FACTS = os.path.join(CHECK, "a", "work", "src", "build", "mingw", "facts.json")
NEXT_PROGRAM = os.path.join(NEXT, "work", "src", "build", "mingw", "win32", "Pimbolo.exe")
PROJECT = re.compile(r"^(project\(Pimbolo\b.*?^ *VERSION )(\d+\.\d+\.\d+)$", re.MULTILINE | re.DOTALL)


def version(sources=ROOT):
    """The version that the project's CMakeLists.txt gives the game."""
    with open(os.path.join(sources, "CMakeLists.txt"), encoding="utf-8") as lists:
        return PROJECT.search(lists.read()).group(2)


VERSION = version()
NEXT_VERSION = VERSION.rsplit(".", 1)[0] + "." + str(int(VERSION.rsplit(".", 1)[1]) + 1)
FILES = [f"Pimbolo-{VERSION}-windows-x64.zip", f"Pimbolo-{VERSION}-x64.msi", f"pimbolo-{VERSION}-web.zip",
         f"pimbolo_{VERSION}.dsc", f"pimbolo_{VERSION}.tar.xz", f"pimbolo_{VERSION}_amd64.deb",
         f"pimbolo_{VERSION}_arm64.deb", f"pimbolo_{VERSION}_armhf.deb"]


def epoch():
    """The release's date: SOURCE_DATE_EPOCH, or the last commit's time."""
    return os.environ.get("SOURCE_DATE_EPOCH") or subprocess.run(
        ["git", "-C", ROOT, "log", "-1", "--format=%ct"], stdout=subprocess.PIPE, check=True).stdout.decode().strip()


def scratch(name):
    """A folder of the scratch folder's for one check, made afresh, and the environment its tools run
    in: a home, caches, a runtime and a TMPDIR of its own there."""
    folder = os.path.join(SCRATCH, name)
    subprocess.run(["rm", "-rf", folder], check=True)
    os.makedirs(os.path.join(folder, "tmp"))
    env = dict(os.environ, TMPDIR=os.path.join(folder, "tmp"), **scratch_home(folder))
    return folder, env


def run_logged(command, log, env=None, cwd=ROOT, lines=30, **options):
    """Runs COMMAND, its output to LOG; its exit status. Where it fails, the log's last LINES lines
    go to the error output."""
    os.makedirs(os.path.dirname(log), exist_ok=True)
    sys.stdout.flush()
    with open(log, "wb") as out:
        status = subprocess.call(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                 stderr=subprocess.STDOUT, **options)
    if status != 0:
        print(f"{command[0]} ended with status {status}; the end of {log}:", file=sys.stderr)
        print(tail(log, lines), file=sys.stderr, flush=True)
    return status


def tail(log, lines=30, leave_out="running with root privileges"):
    """The last LINES lines of LOG, but for lintian's note that it runs as root."""
    with open(log, errors="replace") as done:
        kept = [line.rstrip("\n") for line in done if leave_out not in line]
    return "\n".join(kept[-lines:])


def needs(*paths):
    """Fails at once where a file that a build should have made is not there."""
    for path in paths:
        if not os.path.exists(path):
            raise Failure(f"{path} is not there: the build that makes it did not run or failed")
