# fixtures.py: what the tests share, imported by the fixture command (fixture.py), the end-to-end
# tests of the real program (tests/e2e), the comparison (tests/compare) and the test command:
# waiting for an event with a deadline, a scratch home, and the virtual screen with openbox (Xvfb on
# a display it chooses itself), driven with the real mouse and keyboard (the XTEST extension, as
# xdotool uses) and read back by its pixels.
import ctypes
import os
import re
import select
import signal
import subprocess
import tempfile
import time

X11_DIR = "/tmp/.X11-unix"


class Failure(Exception):
    """A step that could not be done, with what was seen."""


def wait_until(condition, what, seconds=20.0, pause=0.02, alive=None):
    """Checks CONDITION until it gives a true value, and returns that value; fails naming WHAT once
    SECONDS have passed, or at once when ALIVE says the process it waits on has ended."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if alive is not None and not alive():
            raise Failure(f"{what}: the process ended")
        if time.monotonic() > deadline:
            raise Failure(f"{what}: not within {seconds:g} s")
        time.sleep(pause)


def gone(pid):
    """True once process PID has ended; a zombie is gone but for its parent's reading of it."""
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def end_processes(pids, seconds=30):
    """Ends each of PIDS in turn, the last started first, and waits until it is gone."""
    for pid in reversed(pids):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            continue
        wait_until(lambda: gone(pid), f"process {pid} ending", seconds)


def stop_children(processes, seconds=10):
    """Ends PROCESSES (this program's own children), the last started first: each is asked to end,
    and killed if it has not within SECONDS."""
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
        try:
            process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def scratch_home(folder):
    """A home of its own in FOLDER (made here), for the programs a test starts: their settings,
    caches, menus and sockets go there, not to the user's. The environment's changes, as a dict."""
    home = os.path.join(folder, "home")
    env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
           "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
           "XDG_STATE_HOME": os.path.join(home, ".local", "state"), "XDG_RUNTIME_DIR": os.path.join(folder, "runtime")}
    for name, path in env.items():
        if name == "XDG_RUNTIME_DIR":
            os.mkdir(path, 0o700)
        else:
            os.makedirs(path, exist_ok=True)
    return env


def start(command, log, env=None):
    """A process of its own session, its output in LOG: it may outlive the one that started it, and
    holds none of CTest's pipes open."""
    with open(log, "wb") as out:
        return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                env=env, start_new_session=True)


def read_pids(folder):
    try:
        with open(os.path.join(folder, "pids")) as saved:
            return [int(p) for p in saved.read().split()]
    except OSError:
        return []


def save_pids(folder, pids):
    with open(os.path.join(folder, "pids"), "w") as out:
        out.write(" ".join(map(str, pids)) + "\n")


# The game's face by both its names, and the face Wine's message boxes fall back to for Japanese.
FONT_REPLACEMENTS = (("MS PGothic", "IPAPGothic"), ("\uff2d\uff33 \uff30\u30b4\u30b7\u30c3\u30af", "IPAPGothic"),
                     ("MS UI Gothic", "IPAPGothic"))


def message_font(face="MS UI Gothic", points_at_96_dpi=9):
    """The message boxes' font as a Japanese Windows has it, MS UI Gothic at 9 points (12 pixels at
    96 dpi), where Wine's own is 8 points: a LOGFONTW, its height in pixels negated, weight 400, the
    Shift-JIS character set, then the face's name in UTF-16 padded to 32 characters."""
    height = -round(points_at_96_dpi * 96 / 72)
    head = height.to_bytes(4, "little", signed=True) + bytes(12) + (400).to_bytes(4, "little") + \
        bytes([0, 0, 0, 0x80, 0, 0, 0, 0])
    return head + face.encode("utf-16-le").ljust(64, b"\0")


def wine_prefix(env, plain=False):
    """Makes the Wine prefix that ENV's WINEPREFIX names, if it is not there yet (on ENV's DISPLAY),
    with the Japanese faces mapped to IPAPGothic so that the game's text and Wine's own message
    boxes render; with PLAIN, without those replacements, as a Windows without the game's font
    would be. The registry's file goes in ENV's TMPDIR, and is removed again."""
    prefix = env.get("WINEPREFIX")
    if not prefix:
        raise Failure("no Wine prefix named (WINEPREFIX)")
    # No .NET or HTML engine to offer, and no menu entries for the prefix's programs in the user's
    # own desktop menu.
    env = dict(env)
    env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d")
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "env": env}
    if not os.path.isfile(os.path.join(prefix, "system.reg")):
        subprocess.run(["wineboot", "-i"], **quiet)
    if not plain:
        # The names go to Wine in a UTF-16 file, as regedit reads it whatever the locale: on a
        # command line their bytes would be read in the locale's charset, and mangled where none is set.
        lines = ["Windows Registry Editor Version 5.00", "", r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]",
                 *(f'"{face}"="{font}"' for face, font in FONT_REPLACEMENTS), "",
                 r"[HKEY_CURRENT_USER\Control Panel\Desktop\WindowMetrics]",
                 '"MessageFont"=hex:' + ",".join(f"{b:02x}" for b in message_font())]
        handle, reg = tempfile.mkstemp(suffix=".reg", prefix="pimbolo-fonts.", dir=env.get("TMPDIR"))
        try:
            with os.fdopen(handle, "wb") as out:
                out.write(b"\xff\xfe" + "".join(line + "\r\n" for line in lines).encode("utf-16-le"))
            windows_path = subprocess.run(["winepath", "-w", reg], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                          stdin=subprocess.DEVNULL, env=env).stdout.decode().strip()
            if not windows_path or subprocess.run(["wine", "regedit", "/S", windows_path], **quiet).returncode != 0:
                raise Failure(f"Wine's regedit could not take the font replacements into {prefix}")
        finally:
            os.remove(reg)
    subprocess.run(["wineserver", "-w"], **quiet)


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class _Header(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p)]


def _event(*fields):
    return type("Event", (ctypes.Structure,), {"_fields_": [("header", _Header), *fields]})


_WINDOWS = [("event", ctypes.c_ulong), ("window", ctypes.c_ulong)]
# The reports a watch reads, by their X event type: each as its structure and what a test reads of it.
_REPORTS = {
    17: ("destroy", _event(*_WINDOWS), ()),
    18: ("unmap", _event(*_WINDOWS, ("from_configure", ctypes.c_int)), ()),
    19: ("map", _event(*_WINDOWS, ("override_redirect", ctypes.c_int)), ()),
    21: ("reparent", _event(*_WINDOWS, ("parent", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int)),
         ("parent",)),
    22: ("configure", _event(*_WINDOWS, ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                                       ("height", ctypes.c_int)), ("x", "y", "width", "height")),
    28: ("property", _event(("window", ctypes.c_ulong), ("atom", ctypes.c_ulong)), ("atom",)),
}


class Watch:
    """What the X server reports on some windows, read on a connection of its own: the windows made,
    framed, configured, mapped, unmapped and destroyed inside them, and their properties' changes.
    It listens from the moment it is made. Each report is a dict: "what" (destroy, unmap, map,
    reparent, configure, property), "window" (the one it is about), and "parent", "x", "y",
    "width", "height" or "atom" (its name) where the report has them."""

    SUBSTRUCTURE, PROPERTY = 1 << 19, 1 << 22

    def __init__(self, screen, windows):
        xlib = screen._xlib
        xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        xlib.XPending.argtypes = [ctypes.c_void_p]
        xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        xlib.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XGetAtomName.restype = ctypes.c_void_p
        self._xlib, self.screen = xlib, screen
        self._dpy = xlib.XOpenDisplay(screen.display.encode())
        if not self._dpy:
            raise Failure(f"cannot open the screen {screen.display}")
        for window in windows:
            self._xlib.XSelectInput(self._dpy, screen._root if window == "root" else int(window),
                                    self.SUBSTRUCTURE | self.PROPERTY)
        self._xlib.XSync(self._dpy, 0)  # listening from here on
        self.reports = []
        self._atoms = {}

    def _read(self):
        event = (ctypes.c_long * 24)()
        while self._xlib.XPending(self._dpy):
            self._xlib.XNextEvent(self._dpy, event)
            kind = _REPORTS.get(event[0] & 0x7FFFFFFF)
            if not kind:
                continue
            what, structure, fields = kind
            shown = structure.from_buffer(event)
            report = {"what": what, "window": shown.window}
            for name in fields:
                report[name] = getattr(shown, name)
            if what == "property":
                report["atom"] = self._atom(report["atom"])
            self.reports.append(report)

    def _atom(self, atom):
        if atom not in self._atoms:
            name = self._xlib.XGetAtomName(self._dpy, atom)
            self._atoms[atom] = ctypes.string_at(name).decode() if name else str(atom)
            if name:
                self._xlib.XFree(name)
        return self._atoms[atom]

    def wait(self, matches, what, seconds=20, count=1, after=0):
        """The COUNT-th report from number AFTER on for which MATCHES holds, once the server has sent it."""
        def seen():
            self._read()
            found = [r for r in self.reports[after:] if matches(r)]
            return found[count - 1] if len(found) >= count else None
        return wait_until(seen, what, seconds)

    def close(self):
        if self._dpy:
            self._xlib.XCloseDisplay(self._dpy)
            self._dpy = None


# Xlib's own handler of a failed request ends the process at once, with no clean-up: a window that
# went away while it was read (the focus's window, a closed box) fails that one call instead, which
# says so by what it returns.
_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_x_errors = _X_ERROR_HANDLER(lambda display, error: 0)


# Names a key combination may use for its modifiers, as in "alt+F4".
MODIFIERS = {"alt": "Alt_L", "ctrl": "Control_L", "shift": "Shift_L", "super": "Super_L"}


class Screen:
    """A virtual screen: Xvfb, with openbox on it unless WM is false. Started here (start), its
    processes and logs in WORK: their ids in WORK/pids as each starts, its display in WORK/display
    once it is ready, so that another process can end it (end_processes) or use it (attach)."""

    def __init__(self, work, size=(1024, 768), wm=True):
        self.work = work
        self.size = tuple(size)
        self.wm = wm
        self.display = None  # known once Xvfb has started
        self.processes = []
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"):
            self.env.pop(name, None)
        self._xlib = None

    @classmethod
    def attach(cls, folder):
        """The screen that another process started in FOLDER (the run's fixture), to use, not to end."""
        try:
            with open(os.path.join(folder, "display")) as saved:
                display = saved.read().strip()
        except OSError:
            raise Failure(f"the run's virtual screen is not up ({folder})") from None
        screen = cls(folder)
        screen._use(display)
        screen.size = screen.display_size()
        return screen

    def _use(self, display):
        self.display = display
        self.env["DISPLAY"] = display
        self._open_display()

    def start(self, seconds=20):
        read_end, write_end = os.pipe()
        # -noreset: an X server resets whenever its last client leaves, and refuses connections
        # meanwhile; the checks below come and go before openbox is connected, and on a busy machine
        # openbox's own connection would land in such a reset ("Failed to open the display").
        with open(os.path.join(self.work, "xvfb.log"), "wb") as out:
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                     f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp", "-noreset"],
                                    stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                    pass_fds=(write_end,), start_new_session=True)
        os.close(write_end)
        self._started(xvfb)
        # Xvfb writes the number of the display it chose once it takes connections.
        number = b""
        deadline = time.monotonic() + seconds
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise Failure(f"Xvfb gave no display within {seconds} s; see {self.work}/xvfb.log")
                chunk = os.read(read_end, 64)
                if not chunk:
                    break
                number += chunk
        finally:
            os.close(read_end)
        if not number.strip():
            raise Failure(f"Xvfb ended with status {xvfb.wait()} and gave no display; see {self.work}/xvfb.log")
        self._use(":" + number.decode().strip())
        if self.wm:
            # Openbox keeps its log under XDG_CACHE_HOME: here, with the screen's own.
            wm = start(["openbox"], os.path.join(self.work, "openbox.log"),
                       dict(self.env, XDG_CACHE_HOME=os.path.join(self.work, "cache")))
            self._started(wm)
            try:
                wait_until(self._wm_answers, f"openbox taking the screen {self.display}", seconds,
                           alive=lambda: wm.poll() is None)
            except Failure as failure:
                state = "running" if xvfb.poll() is None else f"ended with status {xvfb.returncode}"
                raise Failure(f"{failure} (Xvfb {state}; {X11_DIR} holds: "
                              f"{' '.join(sorted(os.listdir(X11_DIR))) if os.path.isdir(X11_DIR) else 'no such folder'})")
        with open(os.path.join(self.work, "display"), "w") as out:
            out.write(self.display + "\n")
        return self

    def _started(self, process):
        self.processes.append(process)
        save_pids(self.work, [p.pid for p in self.processes])

    def _wm_answers(self):
        """Openbox has taken the screen once the root names its check window and that window has a
        name, and runs its event loop once it answers a request for one desktop; a window mapped
        before then is never shown."""
        check = self.run(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"])
        found = re.search(r"(0x[0-9a-f]+)$", check.strip())
        if not found or '= "' not in self.run(["xprop", "-id", found.group(1), "-notype", "_NET_WM_NAME"]):
            return False
        self.run(["xdotool", "set_num_desktops", "1"])
        return self.run(["xprop", "-root", "-notype", "_NET_NUMBER_OF_DESKTOPS"]).strip().endswith("= 1")

    def window_manager_caught_up(self):
        """Returns once the window manager has handled every request sent to it before: it handles
        them in order, and this one (two desktops, then one again) it answers on the root window."""
        for desktops in ("2", "1"):
            self.run(["xdotool", "set_num_desktops", desktops])
            wait_until(lambda: self.run(["xprop", "-root", "-notype", "_NET_NUMBER_OF_DESKTOPS"]).strip()
                       .endswith("= " + desktops), f"openbox answering on {self.display}")

    def stop(self):
        """Ends every process started here, the window manager before its screen."""
        if self._xlib:
            self._xlib.XCloseDisplay(self._dpy)
            self._xlib = None
        stop_children(self.processes)

    def spawn(self, command, log_name, env=None):
        """A program on this screen, its output in WORK/LOG_NAME, ended with the screen."""
        with open(os.path.join(self.work, log_name), "w") as log:
            process = subprocess.Popen(command, env=env or self.env, stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def run(self, command):
        """COMMAND's output, run on this screen; empty when it fails."""
        done = subprocess.run(command, env=self.env, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                              timeout=30)
        return done.stdout

    # ---- windows

    def windows_named(self, pattern, pid=None):
        """The windows whose name matches PATTERN (of process PID, where given)."""
        return self.run(["xdotool", "search", "--all", *(["--pid", str(pid)] if pid else []),
                         "--name", pattern]).split()

    def geometry(self, wid):
        """The window's place on the screen and its size, or None while it is not viewable."""
        info = self.run(["xwininfo", "-id", str(wid)])
        if "Map State: IsViewable" not in info:
            return None
        fields = []
        for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            fields.append(int(re.search(rf"{name}:\s+(-?\d+)", info).group(1)))
        return tuple(fields)

    def viewable(self, pattern, size=None, pid=None):
        """The first viewable window whose name matches, as (id, geometry), else None."""
        for wid in self.windows_named(pattern, pid):
            place = self.geometry(wid)
            if place and (size is None or place[2:] == tuple(size)):
                return wid, place
        return None

    def exists(self, wid):
        return subprocess.run(["xwininfo", "-id", str(wid)], env=self.env, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=30).returncode == 0

    def frame_of(self, wid):
        """The outermost window that holds WID (the window manager's frame), as X, Y, WIDTH, HEIGHT."""
        root = re.search(r"Window id: (0x[0-9a-f]+)", self.run(["xwininfo", "-root"])).group(1)
        window = str(wid)
        while True:
            parent = re.search(r"Parent window id: (0x[0-9a-f]+)", self.run(["xwininfo", "-tree", "-id", window]))
            if not parent or parent.group(1) == root:
                break
            window = parent.group(1)
        info = self.run(["xwininfo", "-id", window])
        return tuple(int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
                     for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def active_window(self):
        """The window that the window manager says is active (_NET_ACTIVE_WINDOW), as a number."""
        found = re.search(r"(0x[0-9a-f]+)", self.run(["xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW"]))
        return int(found.group(1), 16) if found else None

    def focus(self):
        """The window that has the keyboard's input focus, as the X server says."""
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        self._xlib.XGetInputFocus(self._dpy, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def has_focus(self, wid):
        """True when the window WID or one inside it has the input focus, and the window manager has
        made it the active one: what the window manager's own keys (Alt+F4) then act on."""
        wid = int(wid)
        if self.active_window() != wid:
            return False
        window = self.focus()
        while window > 1:  # 0 is None, 1 PointerRoot
            if window == wid:
                return True
            root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p(), ctypes.c_uint()
            if not self._xlib.XQueryTree(self._dpy, window, ctypes.byref(root), ctypes.byref(parent),
                                         ctypes.byref(children), ctypes.byref(count)):
                return False
            if children:
                self._xlib.XFree(children)
            window = parent.value
        return False

    def activate(self, wid, what="the window"):
        """Asks the window manager to activate WID, and waits until it has the keyboard: the window
        manager has made it the active window and the X server gives it the input focus."""
        self.run(["xdotool", "windowactivate", str(wid)])
        wait_until(lambda: self.has_focus(wid), f"{what} ({wid}) active, with the keyboard's focus", 20)

    def display_size(self):
        found = re.search(r"(\d+) (\d+)", self.run(["xdotool", "getdisplaygeometry"]))
        return int(found.group(1)), int(found.group(2))

    # ---- the pixels

    def grab(self, x, y, w, h):
        """The screen's pixels in a rectangle, as a picture: read from the screen itself, as a
        capture would."""
        from PIL import Image
        image = self._xlib.XGetImage(self._dpy, self._root, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise Failure(f"the screen {self.display} gave no pixels at {w}x{h}+{x}+{y}")
        try:
            shown = image.contents
            data = ctypes.string_at(shown.data, shown.bytes_per_line * h)
            return Image.frombuffer("RGB", (w, h), data, "raw", "BGRX", shown.bytes_per_line, 1)
        finally:
            self._xlib.XFree(image.contents.data)
            self._xlib.XFree(image)

    def pixel(self, x, y):
        """The colour of one pixel of the screen, as (R, G, B)."""
        return self.grab(x, y, 1, 1).getpixel((0, 0))

    # ---- the real mouse and keyboard, through XTEST

    def _open_display(self):
        xlib = ctypes.CDLL("libX11.so.6")
        xtst = ctypes.CDLL("libXtst.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for f in (xlib.XFlush, xlib.XCloseDisplay, xlib.XFree):
            f.argtypes = [ctypes.c_void_p]
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XGetImage.restype = ctypes.POINTER(XImage)
        xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                   ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        xlib.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
        xlib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p),
                                    ctypes.POINTER(ctypes.c_uint)]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xlib.XStringToKeysym.restype = ctypes.c_ulong
        xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
        xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
        xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                              ctypes.c_ulong]
        xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        xlib.XSetErrorHandler.argtypes = [_X_ERROR_HANDLER]
        xlib.XSetErrorHandler.restype = ctypes.c_void_p
        xlib.XSetErrorHandler(_ignore_x_errors)
        display = xlib.XOpenDisplay(self.display.encode())
        if not display:
            raise Failure(f"cannot open the screen {self.display}")
        self._xlib, self._xtst, self._dpy = xlib, xtst, display
        self._root = xlib.XDefaultRootWindow(display)

    def click(self, x, y):
        """Moves the mouse to (x, y) on the screen and clicks the left button there."""
        self._xtst.XTestFakeMotionEvent(self._dpy, -1, x, y, 0)
        self._xtst.XTestFakeButtonEvent(self._dpy, 1, 1, 0)
        self._xtst.XTestFakeButtonEvent(self._dpy, 1, 0, 0)
        self._xlib.XSync(self._dpy, 0)

    def move(self, x, y):
        self._xtst.XTestFakeMotionEvent(self._dpy, -1, x, y, 0)
        self._xlib.XSync(self._dpy, 0)

    def key(self, name):
        """Presses and releases a key, or a combination such as "alt+F4" (its modifiers held down
        around the last key), on whatever window has the keyboard."""
        codes = []
        for part in name.split("+"):
            keysym = self._xlib.XStringToKeysym(MODIFIERS.get(part.lower(), part).encode())
            code = self._xlib.XKeysymToKeycode(self._dpy, keysym) if keysym else 0
            if not code:
                raise Failure(f"no key on the screen {self.display} types {part!r}")
            codes.append(code)
        for code in codes:
            self._xtst.XTestFakeKeyEvent(self._dpy, code, 1, 0)
        for code in reversed(codes):
            self._xtst.XTestFakeKeyEvent(self._dpy, code, 0, 0)
        self._xlib.XSync(self._dpy, 0)
