# game.py: the real program on a virtual screen with openbox, for the end-to-end tests. Under ctest
# they play on the run's screen (the fixture in $PIMBOLO_SCREEN, scripts/fixture.py); run by hand,
# on a private one of the size the test asks for. A program built for another machine runs through
# the emulator named in $PIMBOLO_EMULATOR. The window's places come from the layout, as the game's
# facts (the build's facts.json) give them.
import atexit
import hashlib
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
sys.path.insert(0, os.path.join(HERE, "..", "compare"))
from fixtures import Failure, Screen, Watch, scratch_home, wait_until  # noqa: E402
from picture import Layout  # noqa: E402

# What the tests take from here: the driver's parts and the layout's reader with the game's own.
__all__ = ["BLUE", "RED", "Bench", "Failure", "Game", "Layout", "Watch", "arguments", "check_runs_here", "emulator",
           "wait_until"]

RED, BLUE = (255, 0, 0), (0, 0, 255)


def emulator():
    return shlex.split(os.environ.get("PIMBOLO_EMULATOR", ""))


def elf_machine(path):
    """The ELF machine field of a program file (62 on x86-64, 183 on 64-bit ARM, 40 on 32-bit ARM)."""
    with open(path, "rb") as program:
        head = program.read(20)
    return int.from_bytes(head[18:20], "little" if head[5:6] == b"\x01" else "big")


def check_runs_here(program):
    """Fails, saying why, where PROGRAM is built for another machine and no emulator is named, instead
    of "Exec format error" or a test that quietly runs nothing."""
    theirs, ours = elf_machine(program), elf_machine("/proc/self/exe")
    if theirs != ours and not emulator():
        raise Failure(f"{program} is built for another machine (ELF machine {theirs}, this one's is {ours}) and "
                      "no emulator runs it here: set PIMBOLO_EMULATOR to one (qemu-user-static's), as ctest does")


def arguments():
    """The program and the game's facts, from the command line; the rest is unittest's."""
    if len(sys.argv) < 3:
        sys.exit(f"usage: {os.path.basename(sys.argv[0])} PATH/TO/pimbolo PATH/TO/facts.json [unittest options]")
    program, facts = os.path.realpath(sys.argv[1]), sys.argv[2]
    del sys.argv[1:3]
    return program, facts


class Bench:
    """The screen the tests play on and a scratch folder, for one test file: set up once, ended after."""

    def __init__(self, size):
        # Ended however the tests end, stopped included: a screen of its own, its games and its folder.
        atexit.register(self.end)
        signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
        self.work = tempfile.mkdtemp(prefix="pimbolo-e2e-")
        self.own = None
        try:
            # Qt and D-Bus keep their sockets and settings in a home of the tests' own.
            os.environ.update(scratch_home(self.work))
            if os.environ.get("PIMBOLO_SCREEN"):
                self.screen = Screen.attach(os.environ["PIMBOLO_SCREEN"])
            else:
                os.mkdir(os.path.join(self.work, "screen"))
                self.own = self.screen = Screen(os.path.join(self.work, "screen"), size)
                self.screen.start()
        except BaseException:
            self.end()
            raise

    def end(self):
        for started in Game.started:  # a game a failed step left running
            started.end()
        if self.own:
            self.own.stop()
        elif getattr(self, "screen", None):
            self.screen.stop()  # only its connection: the run's fixture ends the screen
        self.own = self.screen = None
        shutil.rmtree(self.work, ignore_errors=True)


class Game:
    """One run of the real program at SCALE on SCREEN: started, found, played and ended."""

    started = []  # every game started, each ended with the bench at the latest

    def __init__(self, program, layout, screen, work, scale=1):
        self.program, self.layout, self.screen, self.work = program, layout, screen, work
        self.scale = scale
        self.process = None
        self.wid = None
        self.origin = None  # the client area's place on the screen, in device pixels
        self.window_up = None  # a check of the new window, before it is used

    # ---- starting and ending

    def start(self):
        env = dict(self.screen.env, QT_SCALE_FACTOR=str(self.scale))
        self.log = os.path.join(self.work, "game.log")
        with open(self.log, "wb") as out:
            self.process = subprocess.Popen([*emulator(), self.program], env=env, stdin=subprocess.DEVNULL,
                                            stdout=out, stderr=subprocess.STDOUT)
        Game.started.append(self)
        # The game's own window, mapped and viewable: the one named Pimbolo that this process made.
        # By name alone, a game started just after another one ended could be given the last one's
        # window, which the X server takes down only once it has seen that program's connection close.
        found = self.wait(lambda: self.screen.viewable("^Pimbolo", pid=self.process.pid), "no window appeared", 20,
                          alive=True)
        self.wid = int(found[0])
        if self.window_up:
            self.window_up(self.wid)
        # The window, where the window manager put it, shows its red floor bar where the layout has
        # it: the game has painted its first frame at the place read for the origin.
        self.wait(self.floor_bar_shown, "the window shows no floor bar where the layout has it", 20, alive=True)
        return self

    def floor_bar_shown(self):
        place = self.screen.geometry(self.wid)
        if not place:
            return False
        self.origin = place[:2]
        return self.pixel(*self.on_screen(*self.layout.middle("FLOOR_BAR"))) == RED

    def fail(self, what):
        """Fails with WHAT and what the game printed."""
        try:
            with open(self.log, errors="replace") as log:
                said = log.read().strip()
        except OSError:
            said = ""
        raise Failure(f"{what}" + (f"; the game printed:\n{said}" if said else ""))

    def wait(self, condition, what, seconds, alive=False):
        """wait_until, failing with WHAT and the game's output; with ALIVE, cut short if the game ends."""
        try:
            return wait_until(condition, what, seconds, alive=(lambda: self.process.poll() is None) if alive else None)
        except Failure as failure:
            self.fail(str(failure))

    def running(self):
        return self.process.poll() is None

    def expect_exit_0(self, after):
        """Waits for the game to end after AFTER, and checks that it ended well and took its window
        from the screen."""
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            state = self.screen.run(["xprop", "-id", str(self.wid), "WM_STATE"]).strip().replace("\n", "; ")
            self.fail(f"{after}: the game did not end (its window {self.wid}: {state or 'gone'}; "
                      f"the active window {self.screen.active_window()}, the focus on {self.screen.focus()})")
        if self.process.returncode != 0:
            self.fail(f"{after}: exit status {self.process.returncode}")
        # Gone from the screen too, once the X server has seen the program's connection close.
        wait_until(lambda: not self.screen.exists(self.wid),
                   f"{after}: the game ended, but its window {self.wid} stays on the screen", 10)

    def end(self):
        """Ends the game where a test left it running."""
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    # ---- the window, in the game's own (logical) pixels at its scale

    def on_screen(self, x, y):
        """A point of the client area given in the window's own pixels, in screen pixels."""
        return int(self.origin[0] + x * self.scale), int(self.origin[1] + y * self.scale)

    def pixel(self, x, y):
        """The colour of one screen pixel."""
        return self.screen.pixel(x, y)

    def device_pixel(self, x, y):
        """The colour of one device pixel of the client area."""
        return self.screen.pixel(self.origin[0] + x, self.origin[1] + y)

    def click(self, x, y):
        """A click at a point of the client area given in the window's own pixels."""
        self.screen.click(*self.on_screen(x, y))

    def click_part(self, name):
        self.click(*self.layout.middle(name))

    def look(self):
        """What the client area shows, as one checksum: it changes with anything the window draws."""
        w, h = (int(n * self.scale) for n in self.layout.size)
        return hashlib.md5(self.screen.grab(*self.origin, w, h).tobytes()).hexdigest()

    def wait_look_changed(self, look, what, seconds=10):
        self.wait(lambda: self.look() != look, what, seconds)

    def key(self, wid, name, what):
        """NAME on window WID, once the window manager has made it active and it has the keyboard."""
        self.screen.activate(wid, what)
        self.screen.key(name)
