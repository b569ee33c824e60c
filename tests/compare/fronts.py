# fronts.py: the three front ends as the comparison drives them: each started as a player starts it,
# played only through its real mouse and keys, and read only through its pixels and its windows.
# Every front end offers the same steps: start, grab (the client area), click and key (in client
# pixels), box (the open message box's client area, or None) and stop.
import base64
import io
import json
import os
import re
import subprocess

from PIL import Image

from fixtures import Failure, Screen, stop_children, wait_until, wine_prefix


class DesktopFront:
    """A desktop program on its own virtual screen with openbox; its box is a window of its own."""

    window_name = "^Pimbolo"
    box_comes_back = True  # from a minimise the window manager gave it against its hints
    box_name = "^pimbolo$"  # the application title, the boxes' caption

    def __init__(self, work, size):
        self.work = work
        self.screen = Screen(work)
        self.size = size  # the client area, from the layout
        self.process = None
        self.origin = None

    def start(self):
        self.screen.start()
        self.process = self.launch()
        found = wait_until(lambda: self._alive() and self.screen.viewable(self.window_name, self.size),
                           f"{self.name}: its window, {self.size[0]}x{self.size[1]}, shown", 60)
        self.origin = found[1][:2]

    def _alive(self):
        if self.process.poll() is not None:
            raise Failure(f"{self.name}: the program ended with status {self.process.returncode} before "
                          f"its window was shown; see {self.work}")
        return True

    def grab(self):
        return self.screen.grab(*self.origin, *self.size)

    def click(self, x, y):
        self.screen.click(self.origin[0] + x, self.origin[1] + y)

    def key(self, name):
        self.screen.key({"Enter": "Return"}.get(name, name))

    def box(self):
        found = self.screen.viewable(self.box_name)
        if not found:
            return None
        _, (x, y, w, h) = found
        return self.screen.grab(x, y, w, h)

    def window_shown(self):
        return self.screen.viewable(self.window_name, self.size) is not None

    def box_controls(self):
        """What the open box asks of the window manager (its Motif hints) and what the window manager
        then lets the player do with it (its allowed actions)."""
        found = self.screen.viewable(self.box_name)
        if not found:
            raise Failure(f"{self.name}: no box to read the controls of")
        shown = self.screen.run(["xprop", "-id", found[0], "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS"])
        hints = re.search(r"_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)", shown)
        if not hints:
            raise Failure(f"{self.name}: the box sets no Motif hints, so any window manager gives it every button")
        flags, functions, decorations = (int(h, 16) for h in hints.groups())
        asks = set()
        # The functions and decorations count only where the flags say so; an "all" bit means every one.
        if not flags & 1 or functions & 1 or functions & 0x08:
            asks.add("minimise")
        if not flags & 1 or functions & 1 or functions & 0x10:
            asks.add("maximise")
        if flags & 2 and not decorations & 1:
            asks.update(name for bit, name in ((0x20, "minimise button"), (0x40, "maximise button")) if decorations & bit)
        allowed = {name for atom, name in (("_NET_WM_ACTION_MAXIMIZE_HORZ", "maximise"),
                                           ("_NET_WM_ACTION_MAXIMIZE_VERT", "maximise"),
                                           ("_NET_WM_ACTION_MINIMIZE", "minimise")) if atom in shown}
        return {"asks": sorted(asks), "allowed": sorted(allowed)}

    def minimise_box(self):
        """The window manager minimises the box, as its title bar's button would; returns once the
        window manager has handled that (it answers the requests sent after it in order)."""
        found = self.screen.viewable(self.box_name)
        if not found:
            raise Failure(f"{self.name}: no box to minimise")
        self.screen.run(["xdotool", "windowminimize", found[0]])
        self.screen.window_manager_caught_up()

    def ended(self):
        return self.process.poll() is not None

    def whole_screen(self):
        return self.screen.grab(0, 0, *self.screen.size)

    def stop(self):
        self.screen.stop()


class QtFront(DesktopFront):
    name = "Qt"

    def __init__(self, program, work, size):
        super().__init__(work, size)
        self.program = program

    def launch(self):
        return self.screen.spawn([self.program], "game.log")


class WineFront(DesktopFront):
    name = "Wine"
    # Wine takes no notice of a window manager minimising a window that has no minimise button:
    # the program is never told, and its box stays hidden until the window manager shows it again.
    box_comes_back = False

    def __init__(self, exe, work, size):
        super().__init__(work, size)
        self.exe = exe
        tmp = os.path.join(work, "tmp")
        os.makedirs(tmp, exist_ok=True)
        # Wine's server keeps its socket under TMPDIR: in the scratch folder, gone with it.
        self.wine = {"WINEPREFIX": os.path.join(work, "prefix"), "WINEDEBUG": "-all", "TMPDIR": tmp}

    @property
    def env(self):
        return dict(self.screen.env, **self.wine)  # with the screen's display once it has one

    def launch(self):
        try:
            wine_prefix(self.env)
        except Failure as failure:
            raise Failure(f"Wine: the prefix could not be made: {failure}") from None
        return self.screen.spawn(["wine", self.exe], "game.log", self.env)

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env, capture_output=True)
        super().stop()


class PageFront:
    """The page from its local server, in headless Chromium through page_bridge.mjs."""

    name = "page"

    def __init__(self, site, serve, puppeteer, work, size, viewport=(1024, 768)):
        self.site, self.serve, self.puppeteer = site, serve, puppeteer
        self.work, self.size, self.viewport = work, size, viewport
        self.processes = []

    def start(self):
        # Port 0: the server takes a free port and says its address once it listens.
        server = subprocess.Popen(["python3", self.serve, self.site, "0"], stdout=subprocess.PIPE,
                                  stderr=open(os.path.join(self.work, "serve.log"), "w"), text=True)
        self.processes.append(server)
        url = server.stdout.readline().strip()
        if not url:
            raise Failure(f"the page: its server did not start; see {self.work}/serve.log")
        profile = os.path.join(self.work, "profile")
        os.makedirs(profile, exist_ok=True)
        self.bridge = subprocess.Popen(
            ["node", os.path.join(os.path.dirname(__file__), "page_bridge.mjs"), self.puppeteer, url,
             str(self.viewport[0]), str(self.viewport[1]), profile],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=open(os.path.join(self.work, "bridge.log"), "w"),
            text=True)
        self.processes.append(self.bridge)
        window = self.ask("open")["window"]
        if (window["w"], window["h"]) != self.size:
            raise Failure(f"the page: its window is {window['w']}x{window['h']}, not {self.size[0]}x{self.size[1]}")
        self.origin = (window["x"], window["y"])

    def ask(self, op, **fields):
        self.bridge.stdin.write(json.dumps({"op": op, **fields}) + "\n")
        self.bridge.stdin.flush()
        line = self.bridge.stdout.readline()
        if not line:
            raise Failure(f"the page: the browser went away during {op}; see {self.work}/bridge.log")
        answer = json.loads(line)
        if not answer["ok"]:
            raise Failure(f"the page: {op}: {answer['error']}")
        return answer

    def shot(self, x, y, w, h):
        png = self.ask("shot", x=x, y=y, w=w, h=h)["png"]
        return Image.open(io.BytesIO(base64.b64decode(png))).convert("RGB")

    def grab(self):
        return self.shot(*self.origin, *self.size)

    def click(self, x, y):
        self.ask("click", x=self.origin[0] + x, y=self.origin[1] + y)

    def key(self, name):
        self.ask("key", name=name)

    def box(self):
        answer = self.ask("box")
        box = answer["box"]
        if box is None:
            return None
        # Inside its edge and below its caption, as a desktop box's client area lies in its frame.
        top = answer["caption"]["y"] + answer["caption"]["h"] if answer["caption"] else box["y"] + 1
        return self.shot(box["x"] + 1, top, box["w"] - 2, box["y"] + box["h"] - 1 - top)

    def ended(self):
        return True  # a page cannot close itself when the browser opened it

    def whole_screen(self):
        return self.shot(0, 0, *self.viewport)

    def page_errors(self):
        return self.ask("errors")["errors"]

    def stop(self):
        try:
            if self.bridge.poll() is None:
                self.ask("close")
        except (Failure, BrokenPipeError, AttributeError):
            pass
        stop_children(self.processes)
