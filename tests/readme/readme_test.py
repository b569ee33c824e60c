#!/usr/bin/python3
# readme_test.py: the commands the README gives, run as a new user would, in the clone of the
# committed HEAD that the readme_clone fixture makes (tests/readme/clone.py), on the run's virtual
# screen with openbox (the readme_screen fixture). Each is bounded in time and judged by what its
# user would see: the window and its caption, the saved picture, the served page, the figures. The
# commands' own output goes to logs in $PIMBOLO_README_LOGS. A command in the README that these
# tests do not know fails test_every_command_is_known.
# Usage: readme_test.py [unittest options], with PIMBOLO_README_WORK (the fixture's folder),
# PIMBOLO_README_LOGS and PIMBOLO_SCREEN set, as ctest sets them.
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import unittest
import urllib.request

HERE = os.path.dirname(os.path.realpath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from clone import clone_of, scratch_of  # noqa: E402
from fixtures import Failure, Screen, wait_until  # noqa: E402
from game import RED, Game, Layout  # noqa: E402  (the driver of the real program on a screen)
from junit import junit_file, summarise  # noqa: E402

# What these tests do with each command the README gives: the check that runs it, or why not.
CHECKS = {
    "bash scripts/install-deps.sh test": "install_deps",
    "cmake --workflow --preset release": "workflow_release",
    "dpkg-buildpackage -b -us -uc -Pnocheck": "package_by_hand",
    'as_root=$([ "$(id -u)" -eq 0 ] || echo sudo)': "package_by_hand",
    "$as_root apt-get install ../pimbolo_*.deb": "package_by_hand",
    "man 6 pimbolo": "package_by_hand",
    "bash scripts/play.sh": "play",
    "bash scripts/screenshot.sh shot.png": "screenshot",
    "bash bench/run.sh": "bench",
    "bash bench/run.sh --short": "bench",
    "cmake --preset web && cmake --build --preset web": "web_by_hand",
    "bash scripts/play-web.sh": "play_web",
    "bash scripts/play-windows.sh": "play_windows",
    "cmake --workflow --preset asan": "workflow_asan",
}
NOT_RUN = {
    "bash scripts/test.sh": "the test command itself",
    "bash scripts/test.sh readme": "the test command itself, with this stage alone",
    "bash scripts/release.sh": "the test command's release stage runs it, twice",
    "bash scripts/test.sh release": "the test command itself, with its release stage",
    "bash scripts/test.sh linux web": "the test command itself, with two of its stages",
    "bash scripts/test.sh compare": "the test command itself, with its compare stage",
    "bash scripts/install-deps.sh LIST...": "the command's form; it runs here as install-deps.sh test",
    "bash scripts/install.sh": "it installs the game on this machine; the linux stage checks the package it installs",
    "sudo apt-get remove pimbolo": "it removes the installed game from this machine",
    "bash scripts/test-windows.sh": "the test command's windows stage",
    "bash scripts/test-web.sh": "the test command's web stage",
    "cmake --workflow --preset fuzz": "the test command's linux stage builds the fuzz preset and runs its test",
    "bash packaging/chroot.sh build build/chroots/build.tar": "the release stage makes this chroot once for its run",
    "bash packaging/chroot.sh base build/chroots/base.tar.gz": "the release stage makes this chroot once for its run",
    "bash scripts/release.sh --chroot build/chroots/build.tar deb arm64 armhf":
        "the release stage runs release.sh with its chroot, twice",
    "lintian --pedantic dist/pimbolo_*.dsc dist/pimbolo_*.deb":
        "the release stage runs lintian on every file of the source package and the packages",
    "autopkgtest dist/pimbolo_*_amd64.deb dist/pimbolo_*.dsc -- unshare --release bookworm --tarball "
    "build/chroots/base.tar.gz": "the release stage runs autopkgtest",
    "piuparts --basetgz build/chroots/base.tar.gz --distribution bookworm --keep-sources-list "
    "dist/pimbolo_*_amd64.deb": "the release stage runs piuparts, with an upgrade too",
    "reprotest --vary=+all,-user_group dist/pimbolo_*.dsc -- null": "the release stage runs reprotest",
}
# The figures bench/run.sh prints, each as a pattern its output must match.
FIGURES = ("median", r"CPU per tick: game [0-9.]+ ms", r"instructions per tick .* [0-9]+, the whole window [0-9]+",
           r"start-up: game [0-9.]+ ms", r"peak RSS: game [0-9]+ kB", r"Idle: [0-9]+ system calls",
           r"Stopped: [0-9]+ system calls", "BM_")

WORK = os.environ.get("PIMBOLO_README_WORK", "")
LOGS = os.environ.get("PIMBOLO_README_LOGS", "")
CLONE = clone_of(WORK) if WORK else ""


def readme_commands(readme):
    """The README's commands, in its order, each once: the lines of its sh blocks without their
    comments, and the code spans in its text that start as a command does."""
    with open(readme, encoding="utf-8") as text:
        lines = text.read().splitlines()
    found, block = [], False
    for line in lines:
        if line.startswith("```"):
            block = line.startswith("```sh")
            continue
        if block:
            found.append(re.sub(r"\s+#.*", "", line))
    found += re.findall(r"`((?:bash|cmake|sudo|man) [^`\n]*)`", "\n".join(lines))
    return [c for c in dict.fromkeys(found) if c]


def facts_file():
    """The game's facts as the clone's first build wrote them: its layout and caption."""
    made = [os.path.join(CLONE, "build", tree, "facts.json") for tree in ("release", "asan", "mingw", "web")]
    made = [f for f in made if os.path.exists(f)]
    if not made:
        raise Failure("no build of the clone has written its facts.json yet")
    return made[0]


def tail(log, lines=20):
    """The end of a command's log, to show after a failure."""
    try:
        with open(log, encoding="utf-8", errors="replace") as text:
            said = text.read().splitlines()[-lines:]
    except OSError:
        return ""
    return "\n" + "\n".join("    | " + line for line in said)


def shot_shows_game(shot, layout, pictures):
    """What the picture SHOT shows of the game's window: the floor bar where the layout puts it, and
    every ball in place above it, its outline and middle as its own picture has them. Fails saying
    what is not there."""
    from PIL import Image
    im = Image.open(shot).convert("RGB")
    px = im.load()
    fl, ft, fw, fh = layout.floor

    def floor_bar_at(x, y):
        corners = ((0, 0), (fw - 1, 0), (0, fh - 1), (fw - 1, fh - 1), (fw // 2, fh // 2))
        return (px[x - 1, y] != RED and px[x, y - 1] != RED and px[x + fw, y] != RED
                and all(px[x + dx, y + dy] == RED for dx, dy in corners))
    found = next(((x, y) for y in range(1, im.height - fh) for x in range(1, im.width - fw - 1)
                  if px[x, y] == RED and floor_bar_at(x, y)), None)
    if not found:
        raise Failure(f"no red floor bar of {fw}x{fh} pixels in the picture")
    ox, oy = found[0] - fl, found[1] - ft
    for n, (left, top, width, height) in enumerate(layout.balls, 1):
        ball = Image.open(os.path.join(pictures, f"ball{n}.bmp")).convert("RGB")
        for x, y in ((0, height // 2), (width // 2, 0), (width - 1, height // 2), (width // 2, height // 2)):
            if px[ox + left + x, oy + top + y] != ball.getpixel((x, y)):
                raise Failure(f"ball {n} differs from its picture at ({x}, {y})")
    return f"the floor bar and the nine balls, with the client area at {ox},{oy}"


def setUpModule():
    global screen
    if not (WORK and LOGS and os.environ.get("PIMBOLO_SCREEN")):
        raise unittest.SkipTest("run by ctest, with the readme_clone and readme_screen fixtures")
    screen = Screen.attach(os.environ["PIMBOLO_SCREEN"])


def tearDownModule():
    if WORK and os.environ.get("PIMBOLO_SCREEN"):
        screen.stop()  # only its connection: the run's fixture ends the screen


class Readme(unittest.TestCase):
    """One check of the README's commands each: the ctest test of the same name runs it."""

    def setUp(self):
        self.started = []
        self.addCleanup(self.stop_started)
        # The commands run on the run's screen, with the fixture's folders for their temporary
        # files (Wine keeps its server's socket there) and their runtime folder; builds and tests
        # on every core, as the scripts do.
        self.env = {k: v for k, v in screen.env.items() if not k.startswith("PIMBOLO_README_") and k != "PIMBOLO_SCREEN"}
        cores = str(len(os.sched_getaffinity(0)))
        tmp, runtime = scratch_of(WORK)
        self.env.update(TMPDIR=tmp, XDG_RUNTIME_DIR=runtime,
                        CMAKE_BUILD_PARALLEL_LEVEL=os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or cores,
                        CTEST_PARALLEL_LEVEL=os.environ.get("CTEST_PARALLEL_LEVEL") or cores)

    def given(self, check):
        """The README's commands that CHECK runs; the test is skipped where it gives none."""
        given = [c for c in readme_commands(os.path.join(CLONE, "README.md")) if CHECKS.get(c) == check]
        if not given:
            self.skipTest(f"the README gives none of its commands ({check})")
        print("== " + "; ".join(given), flush=True)
        return given

    # ---- running the commands, as the README gives them, in the clone

    def log(self, name):
        return os.path.join(LOGS, name)

    def run_command(self, command, log, seconds):
        """Runs COMMAND in the clone, its output in LOG, for up to SECONDS: its exit status, or None
        when it was stopped then."""
        process = self.start(command, log)
        try:
            return process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.stop(process)
            return None

    def check_command(self, command, log, seconds, what="it failed"):
        status = self.run_command(command, log, seconds)
        if status != 0:
            said = f"stopped after {seconds} s" if status is None else f"exit status {status}"
            self.fail(f"{command}: {what} ({said}); its log is {self.log(log)}{tail(self.log(log))}")

    def said(self, log):
        """What a command has printed so far."""
        with open(self.log(log), encoding="utf-8", errors="replace") as out:
            return out.read()

    def start(self, command, log):
        """A command that may keep running (a game, a server), in a process group of its own."""
        with open(self.log(log), "wb") as out:
            process = subprocess.Popen(["bash", "-c", command], cwd=CLONE, env=self.env, stdin=subprocess.DEVNULL,
                                       stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        self.started.append(process)
        return process

    def stop(self, process):
        """Ends what start started, with everything it started in turn."""
        for sent, seconds in ((signal.SIGTERM, 10), (signal.SIGKILL, 10)):
            try:
                os.killpg(process.pid, sent)
            except ProcessLookupError:
                pass
            try:
                process.wait(seconds)
                return
            except subprocess.TimeoutExpired:
                continue

    def stop_started(self):
        for process in reversed(self.started):
            self.stop(process)

    # ---- the checks, in the order the ctest tests run them: each build is made once and used by
    # the checks after it

    def test_every_command_is_known(self):
        commands = readme_commands(os.path.join(CLONE, "README.md"))
        for command in commands:
            if command in NOT_RUN:
                print(f"not run: {command} ({NOT_RUN[command]})")
        unknown = [c for c in commands if c not in CHECKS and c not in NOT_RUN]
        self.assertEqual(unknown, [], "the README gives these commands and no check runs them")

    def test_install_deps(self):
        command, = self.given("install_deps")
        self.check_command(command, "install-deps.log", 600)

    def workflow(self, preset):
        command, = self.given(f"workflow_{preset}")
        report = junit_file(CLONE, preset)
        self.check_command(command, f"workflow-{preset}.log", 3000, f"the {preset} workflow failed")
        # Its counts from the report its tests wrote.
        self.assertTrue(summarise([report], f"the clone's {preset} tests"),
                        f"the {preset} workflow's report {report} names no test, or a failed one")

    def test_workflow_release(self):
        self.workflow("release")

    def test_workflow_asan(self):
        self.workflow("asan")

    def test_package_by_hand(self):
        """The lines by hand, but for the install that would change this machine: the .deb is made,
        holds the program, and its manual page reads as `man 6 pimbolo` would show it once
        installed. dpkg-buildpackage writes it into the folder above the clone's."""
        self.given("package_by_hand")
        above = os.path.dirname(CLONE)
        for old in os.listdir(above):
            if old.startswith("pimbolo_"):
                os.remove(os.path.join(above, old))
        self.check_command("dpkg-buildpackage -b -us -uc -Pnocheck", "package-build.log", 1200,
                           "dpkg-buildpackage failed")
        arch = subprocess.run(["dpkg", "--print-architecture"], stdout=subprocess.PIPE, text=True).stdout.strip()
        debs = sorted(f for f in os.listdir(above) if f.startswith("pimbolo_") and f.endswith(f"_{arch}.deb"))
        self.assertTrue(debs, "dpkg-buildpackage made no ../pimbolo_*.deb")
        deb = os.path.join(above, debs[0])
        listing = subprocess.run(["dpkg-deb", "-c", deb], stdout=subprocess.PIPE, text=True).stdout
        self.assertRegex(listing, r"(?m) \./usr/games/pimbolo$", "the .deb has no /usr/games/pimbolo")
        # The install line as the README gives it, but only simulated: apt-get says what it would do.
        self.check_command('as_root=$([ "$(id -u)" -eq 0 ] || echo sudo); $as_root apt-get install --simulate '
                           "../pimbolo_*.deb", "package-install.log", 300,
                           "apt-get cannot install the package the README's lines make")
        unpacked = os.path.join(WORK, "unpacked")
        shutil.rmtree(unpacked, ignore_errors=True)
        subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
        with open(self.log("man.txt"), "wb") as out:
            subprocess.run(["man", "6", "pimbolo"], stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                           env=dict(self.env, MANPATH=os.path.join(unpacked, "usr", "share", "man"), MANWIDTH="80"))
        with open(self.log("man.txt"), encoding="utf-8", errors="replace") as page:
            shown = page.read()
        self.assertTrue(re.search(r"(?m)^NAME", shown) and "pimbolo" in shown.lower(),
                        "man 6 pimbolo shows no manual page" + tail(self.log("man.txt")))
        print(f"made {debs[0]} with /usr/games/pimbolo, apt-get would install it, and man 6 pimbolo reads its page")

    def play(self, check, log, seconds_to_draw, seconds_to_end):
        """The game a play command starts: its window appears with the game's caption and paints,
        and a click on End closes it with exit status 0. The game, or its server under Wine, is left
        to the caller to end."""
        command, = self.given(check)
        process = self.start(command, log)
        g = Game(None, None, screen, LOGS)
        g.process, g.log = process, self.log(log)
        # The command builds first, and says when it starts the game; its window comes after that.
        g.wait(lambda: "Starting Pimbolo" in self.said(log), f"{command}: it never said it was starting the game",
               1200, alive=True)
        wid, _ = g.wait(lambda: screen.viewable("^Pimbolo"), f"{command}: no window appeared", 120, alive=True)
        g.wid = int(wid)
        g.layout = Layout(facts_file())
        with open(facts_file(), encoding="utf-8") as facts:
            caption = json.load(facts)["caption"]
        shown = subprocess.run(["xdotool", "getwindowname", str(g.wid)], env=screen.env,
                               stdout=subprocess.PIPE).stdout.decode("utf-8", "replace").rstrip("\n")
        self.assertEqual(shown, caption, f"{command}: the window's caption")
        # Where the window manager put it, the window shows its red floor bar where the layout has
        # it: the game has painted, and takes clicks.
        g.wait(g.floor_bar_shown, f"{command}: the window shows no floor bar where the layout has it",
               seconds_to_draw, alive=True)
        g.click_part("END_BUTTON")
        try:
            process.wait(seconds_to_end)
        except subprocess.TimeoutExpired:
            self.fail(f"{command}: the window appeared with its caption, but End did not close it")
        g.expect_exit_0(f"{command}: End")
        print("the window appeared with its caption, and End closed it with exit status 0")

    def test_play(self):
        self.play("play", "play.log", 30, 10)

    def test_screenshot(self):
        command, = self.given("screenshot")
        shot = os.path.join(CLONE, "shot.png")
        if os.path.exists(shot):
            os.remove(shot)
        self.check_command(command, "screenshot.log", 1200)
        self.assertTrue(os.path.isfile(shot) and os.path.getsize(shot), f"{command} saved no shot.png")
        try:
            print("shot.png shows " + shot_shows_game(shot, Layout(facts_file()), os.path.join(CLONE, "pictures")))
        except Failure as failure:
            shutil.copy(shot, self.log("shot.png"))
            self.fail(f"shot.png: {failure} (kept as {self.log('shot.png')})")

    def test_bench(self):
        self.given("bench")
        self.check_command("bash bench/run.sh --short", "bench.log", 1200)
        with open(self.log("bench.log"), encoding="utf-8", errors="replace") as out:
            printed = out.read()
        for figure in FIGURES:
            with self.subTest(figure=figure):
                self.assertRegex(printed, figure, f"bench/run.sh printed no figure matching {figure!r}"
                                 + tail(self.log("bench.log"), 40))

    def test_web_by_hand(self):
        command, = self.given("web_by_hand")
        self.check_command(command, "web-build.log", 1800, "the page's build failed")
        site = os.path.join(CLONE, "build", "web", "site")
        self.assertTrue(os.path.isfile(os.path.join(site, "index.html")) and os.path.getsize(os.path.join(site, "index.html"))
                        and any(f.endswith(".wasm") for f in os.listdir(site)),
                        "build/web/site/ holds no index.html and .wasm")

    def test_play_web(self):
        """play-web.sh on a free port: the page and the .wasm come from the address it prints, the
        .wasm as application/wasm, each as the site folder holds it."""
        command, = self.given("play_web")
        with socket.socket() as free:
            free.bind(("127.0.0.1", 0))
            port = free.getsockname()[1]
        process = self.start(f"PIMBOLO_PORT={port} {command}", "play-web.log")

        def address():  # the server prints its address once it listens
            found = re.search(r"http://127\.0\.0\.1:[0-9]+/", self.said("play-web.log"))
            return found and found.group(0)
        try:
            url = wait_until(address, f"{command} printing its address", 1200, pause=0.1,
                             alive=lambda: process.poll() is None)
        except Failure as failure:
            self.fail(f"{failure}{tail(self.log('play-web.log'))}")
        site = os.path.join(CLONE, "build", "web", "site")
        wasm = sorted(f for f in os.listdir(site) if f.endswith(".wasm"))[0]

        def get(path):
            try:
                with urllib.request.urlopen(url + path, timeout=30) as reply:
                    return reply.headers.get_content_type(), reply.read()
            except OSError as error:
                self.fail(f"nothing is served at {url}{path}: {error}{tail(self.log('play-web.log'))}")
        with open(os.path.join(site, "index.html"), "rb") as page:
            self.assertEqual(get("")[1], page.read(), f"{url} does not serve the page in build/web/site/index.html")
        kind, body = get(wasm)
        self.assertEqual(kind, "application/wasm", f"{wasm} comes as {kind}, not application/wasm")
        with open(os.path.join(site, wasm), "rb") as module:
            self.assertEqual(body, module.read(), f"{wasm} comes with other bytes than the site holds")
        print(f"{url} serves the page, and {wasm} as application/wasm")

    def test_play_windows(self):
        # Wine's server outlives the game by a few seconds; it goes before the next check.
        self.addCleanup(self.wine_done)
        self.play("play_windows", "play-windows.log", 60, 20)

    def wine_done(self):
        env = dict(self.env, WINEPREFIX=os.path.join(CLONE, "build", "mingw", "wineprefix"))
        for flag in ("-k", "-w"):
            subprocess.run(["wineserver", flag], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    unittest.main(verbosity=2)
