#!/usr/bin/python3
"""package_test.py --build BUILD DEB|FOLDER [unittest options]: checks the game installs as Linux desktops
expect, without touching this system: the staged install's desktop entry, metainfo and icons, then
the .deb's control fields, lintian, its dependencies resolved by a simulated apt-get install, and
the program unpacked from it started on a virtual screen with the game's caption. BUILD is the build
the package was made from (its facts.json, its CMakeCache.txt: the architecture and the emulator).

package_test.py --deb DEB FACTS [unittest options]: the same checks of a package alone, as sbuild
made it for the release: the desktop files are the package's own, its architecture says which
emulator runs its program, and FACTS (a build's facts.json) give the window's caption.

package_test.py --make BUILD FOLDER: makes the .deb of BUILD's architecture with dpkg-buildpackage
from a copy of the sources, without the build's tests (nocheck, which the build's own ctest runs),
into FOLDER (the package checks' CTest fixture). A cross build's (arm64, armhf) is cross-built.

A package for another machine (arm64, armhf) is checked the same way; its program runs through the
emulator that the build names (or the one in $PIMBOLO_EMULATOR)."""
import glob
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.realpath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from fixtures import Failure, Screen, stop_children, wait_until  # noqa: E402

# The ELF machine field of each architecture's programs.
MACHINES = {"amd64": 62, "arm64": 183, "armhf": 40}
EMULATORS = {"arm64": "qemu-aarch64-static", "armhf": "qemu-arm-static"}
# Without Qt the program cannot start, and without a Japanese font none of its texts can be read.
DEPENDS = ("libqt6widgets6", "libqt6gui6", "libqt6core6", "fonts-ipafont-gothic | fonts-japanese-gothic")
DOCS = ("usr/share/man/man6/pimbolo.6.gz", "usr/share/doc/pimbolo/copyright", "usr/share/doc/pimbolo/changelog.gz")
ICON_SIZES = (32, 64, 128, 256)


def output(*command, **options):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, **options).stdout


def deb_field(deb, name):
    return output("dpkg-deb", "-f", deb, name).decode().strip()


def elf_machine(path):
    with open(path, "rb") as program:
        head = program.read(20)
    return int.from_bytes(head[18:20], "little" if head[5:6] == b"\x01" else "big")


def cache_value(build, name):
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
            for line in cache:
                found = re.match(rf"{re.escape(name)}:[A-Z]*=(.*)$", line.rstrip("\n"))
                if found:
                    return found.group(1)
    except OSError:
        pass
    return ""


class Package:
    """What the checks look at: the package file, its architecture, the facts, the emulator and the
    files of a desktop install (the build's staged, or the package's own)."""

    def __init__(self, work, build=None, deb=None, facts=None):
        if os.path.isdir(deb):  # the folder that --make made the package in
            found = glob.glob(os.path.join(glob.escape(deb), "pimbolo_*.deb"))
            if len(found) != 1:
                raise Failure(f"one package in {deb}, found {found}")
            deb = found[0]
        self.work, self.build, self.deb = work, build, os.path.realpath(deb)
        if build:
            self.facts = os.path.join(build, "facts.json")
            self.arch = cache_value(build, "PIMBOLO_DEB_ARCH") or output("dpkg", "--print-architecture").decode().strip()
            emulator = os.environ.get("PIMBOLO_EMULATOR") or cache_value(build, "PIMBOLO_CROSS_EMULATOR")
        else:
            self.facts = facts
            self.arch = deb_field(self.deb, "Architecture")
            emulator = os.environ.get("PIMBOLO_EMULATOR") or \
                (shutil.which(EMULATORS[self.arch]) or "" if self.arch in EMULATORS else "")
        self.emulator = shlex.split(emulator)
        self.stage = os.path.join(work, "stage")
        if build:
            subprocess.run(["cmake", "--install", build, "--prefix", os.path.join(self.stage, "usr")], check=True,
                           stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        else:
            subprocess.run(["dpkg-deb", "-x", self.deb, self.stage], check=True, stdin=subprocess.DEVNULL)
        self.root = os.path.join(work, "root")
        subprocess.run(["dpkg-deb", "-x", self.deb, self.root], check=True, stdin=subprocess.DEVNULL)
        self.game = os.path.join(self.root, "usr", "games", "pimbolo")

    def staged(self, pattern):
        return sorted(glob.glob(os.path.join(glob.escape(self.stage), pattern)))


def make(build, folder):
    """The .deb of BUILD's architecture, made by dpkg-buildpackage into FOLDER from a copy of the
    sources (dpkg-buildpackage writes the package beside the sources' folder)."""
    build = os.path.realpath(build)
    shutil.rmtree(folder, ignore_errors=True)
    copy = os.path.join(folder, "pimbolo")
    os.makedirs(copy)
    if subprocess.run(["git", "-C", ROOT, "rev-parse", "--show-toplevel"], stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL).returncode == 0:
        names = output("git", "ls-files", "-z", cwd=ROOT)
    else:
        names = output("find", ".", "-path", "./build", "-prune", "-o", "-path", "./dist", "-prune", "-o",
                       "-type", "f", "-print0", cwd=ROOT)
    packed = subprocess.run(["tar", "-c", "--null", "-T", "-", "-f", "-"], cwd=ROOT, input=names,
                            stdout=subprocess.PIPE, check=True).stdout
    subprocess.run(["tar", "-x", "-C", copy, "-f", "-"], input=packed, check=True)
    arch = cache_value(build, "PIMBOLO_DEB_ARCH") or output("dpkg", "--print-architecture").decode().strip()
    host, profiles = [], "nocheck"
    if arch != output("dpkg", "--print-architecture").decode().strip():
        host, profiles = ["--host-arch", arch], "nocheck,cross"
    log = os.path.join(folder, "dpkg-buildpackage.log")
    env = dict(os.environ, DEB_BUILD_OPTIONS=f"nocheck parallel={len(os.sched_getaffinity(0))}")
    with open(log, "wb") as out:
        status = subprocess.call(["dpkg-buildpackage", "-b", "-us", "-uc", f"-P{profiles}", *host], cwd=copy,
                                 env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
    shutil.rmtree(copy, ignore_errors=True)
    if status != 0:
        with open(log, errors="replace") as done:
            sys.stderr.write("".join(done.readlines()[-60:]))
        sys.exit(f"FAIL: dpkg-buildpackage made no .deb; see {log}")
    debs = glob.glob(os.path.join(glob.escape(folder), f"pimbolo_*_{arch}.deb"))
    if len(debs) != 1:
        sys.exit(f"FAIL: dpkg-buildpackage should make one pimbolo_*_{arch}.deb, found: {debs}")
    print(f"made {debs[0]}")


class Checks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="pimbolo-package-")
        try:
            cls.package = Package(cls.work, **ARGS)
        except BaseException:
            shutil.rmtree(cls.work, ignore_errors=True)
            raise

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def run_tool(self, what, *command, **options):
        """Runs COMMAND; fails naming WHAT with the tool's own output when it fails. Its output."""
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                              **options)
        text = "\n".join(line for line in done.stdout.decode(errors="replace").splitlines()
                         if "running with root privileges" not in line)
        self.assertEqual(done.returncode, 0, f"{what}:\n{text}")
        return text


class DesktopFiles(Checks):
    def test_desktop_entry_validates(self):
        entries = self.package.staged("usr/share/applications/*.desktop")
        self.assertEqual(len(entries), 1, f"one desktop entry, found {entries}")
        self.run_tool("the desktop entry does not validate", "desktop-file-validate", *entries)

    def test_metainfo_validates(self):
        infos = self.package.staged("usr/share/metainfo/*.metainfo.xml")
        self.assertEqual(len(infos), 1, f"one metainfo file, found {infos}")
        self.run_tool("the metainfo does not validate", "appstreamcli", "validate", "--no-net", *infos)


class Icons(Checks):
    def test_larger_icons_repeat_the_icons_pixels(self):
        """Larger icons are the 32x32 icon with each pixel repeated: no smoothing. Each pixel against
        the icon's pixel it repeats (clear pixels alike whatever their colour)."""
        from PIL import Image
        with Image.open(os.path.join(ROOT, "pictures", "pimbolo.ico")) as stored:
            icon = stored.convert("RGBA")
        for size in ICON_SIZES:
            with self.subTest(size=size):
                pngs = self.package.staged(f"usr/share/icons/hicolor/{size}x{size}/apps/*.png")
                self.assertEqual(len(pngs), 1, f"one {size}x{size} icon, found {pngs}")
                with Image.open(pngs[0]) as shown:
                    png = shown.convert("RGBA")
                self.assertEqual(png.size, (size, size))
                scale = size // icon.width
                differ = sum(1 for y in range(size) for x in range(size)
                             if not (png.getpixel((x, y)) == icon.getpixel((x // scale, y // scale))
                                     or png.getpixel((x, y))[3] == 0 == icon.getpixel((x // scale, y // scale))[3]))
                self.assertEqual(differ, 0, f"the {size}x{size} icon differs in {differ} pixels")


class Control(Checks):
    def test_architecture_is_the_builds(self):
        self.assertEqual(deb_field(self.package.deb, "Architecture"), self.package.arch)

    def test_depends_on_qt_and_a_japanese_font(self):
        depends = deb_field(self.package.deb, "Depends")
        for want in DEPENDS:
            with self.subTest(want=want):
                self.assertRegex(f", {depends},", rf", {re.escape(want)}[ ,]", f"Depends lacks '{want}': {depends}")


class Lintian(Checks):
    def test_no_error_and_no_warning(self):
        # lintian can leave a temporary database behind: keep it in the scratch folder.
        print(self.run_tool("lintian finds faults in the .deb", "lintian", "--fail-on", "error,warning",
                            "--tag-display-limit", "0", self.package.deb, env=dict(os.environ, TMPDIR=self.work)))


class Contents(Checks):
    def test_a_stripped_program_for_the_builds_machine(self):
        game = self.package.game
        self.assertTrue(os.path.isfile(game) and os.access(game, os.X_OK), "the package has no /usr/games/pimbolo")
        kind = output("file", "-b", game).decode().strip()
        self.assertIn(", stripped", kind, f"the program in the package is not stripped: {kind}")
        want = elf_machine(os.path.join(self.package.build, "qt", "pimbolo")) if self.package.build \
            else MACHINES.get(self.package.arch)
        self.assertEqual(elf_machine(game), want, f"the program in the package is not for the build's machine: {kind}")

    def test_manual_copyright_and_changelog(self):
        for doc in DOCS:
            with self.subTest(doc=doc):
                path = os.path.join(self.package.root, doc)
                self.assertTrue(os.path.isfile(path) and os.path.getsize(path) > 0, f"the package has no /{doc}")


class Apt(Checks):
    def test_apt_resolves_its_dependencies(self):
        """apt works out what installing the package would take, and installs nothing (another
        architecture's package needs that architecture known to dpkg: dpkg --add-architecture)."""
        text = self.run_tool("apt-get cannot resolve the package's dependencies", "apt-get", "install", "--simulate",
                             "--no-install-recommends", self.package.deb)
        print(f"apt-get would install {sum(1 for line in text.splitlines() if line.startswith('Inst '))} package(s)")


class Window(Checks):
    def test_the_unpacked_program_shows_its_window(self):
        """The unpacked program, on Qt from this system, opens its window with the game's caption on
        a virtual screen."""
        package = self.package
        if elf_machine(package.game) != elf_machine("/proc/self/exe") and not package.emulator:
            self.fail(f"{package.game} is built for another machine and no emulator runs it here: set "
                      "PIMBOLO_EMULATOR to one (qemu-user-static's), as ctest does")
        with open(package.facts, encoding="utf-8") as facts:
            caption = json.load(facts)["caption"]
        folder = os.path.join(self.work, "screen")
        os.mkdir(folder)
        screen = Screen(folder, wm=False)
        self.addCleanup(screen.stop)
        screen.start()
        env = dict(screen.env, XDG_RUNTIME_DIR=os.path.join(self.work, "runtime"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        game = screen.spawn([*package.emulator, package.game], "game.log", env)
        try:
            wid, _ = wait_until(lambda: screen.viewable("^Pimbolo", pid=None), "the packaged game's window", 60,
                                alive=lambda: game.poll() is None)
        except Failure as failure:
            with open(os.path.join(folder, "game.log"), errors="replace") as log:
                self.fail(f"{failure}\n{log.read()}")
        title = screen.run(["xdotool", "getwindowname", wid]).rstrip("\n")
        self.assertEqual(title, caption, "the packaged game's window's title")
        stop_children([game])


ARGS = {}


def main(argv):
    if len(argv) == 3 and argv[0] == "--make":
        make(argv[1], argv[2])
        return 0
    if len(argv) >= 3 and argv[0] in ("--build", "--deb"):
        if argv[0] == "--build":
            build = os.path.realpath(argv[1])
            ARGS.update(build=build, deb=argv[2])
        else:
            ARGS.update(deb=argv[1], facts=os.path.realpath(argv[2]))
        unittest.main(argv=[sys.argv[0], *argv[3:]])
    print(__doc__.split("\n\n")[0], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
