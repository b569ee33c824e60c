# xscreen.py: a private virtual screen with a window manager, the real mouse and keyboard on it
# (the XTEST extension, as xdotool uses), and its pixels read back; for the desktop front ends.
import ctypes
import os
import re
import subprocess
import time

from PIL import Image


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Failure(Exception):
    """A step of the comparison that could not be done, with what was seen."""


def wait_until(condition, what, seconds=20.0, pause=0.02):
    """Looks again and again until condition() gives a true value, and returns it."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"{what}: not within {seconds:g} s")
        time.sleep(pause)


class Screen:
    """Xvfb on a free display, which it chooses itself, with openbox on it; every process it starts
    ends with it."""

    def __init__(self, work, size=(1024, 768)):
        self.display = None  # known once Xvfb has started
        self.work = work
        self.size = size
        self.processes = []
        self.env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"))
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("QT_QPA_PLATFORM", None)
        self._xlib = None

    def start(self):
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.work, "xvfb.log"), "w")
        # -noreset: an X server resets whenever its last client leaves, and refuses connections
        # meanwhile, which the checks that come and go before openbox is connected would cause.
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=log, stderr=log)
        os.close(write_end)
        self.processes.append(xvfb)
        # Xvfb writes the number of the display it chose once it takes connections.
        with os.fdopen(read_end) as ready:
            number = ready.readline().strip()
        if not number:
            raise Failure(f"Xvfb gave no screen; see {log.name}")
        self.display = f":{number}"
        self.env["DISPLAY"] = self.display
        self._open_display()
        wm_log = open(os.path.join(self.work, "openbox.log"), "w")
        self.processes.append(subprocess.Popen(["openbox"], env=self.env, stdout=wm_log, stderr=wm_log))
        wait_until(self._wm_answers, f"openbox taking the screen {self.display}")

    def _wm_answers(self):
        # Openbox has taken the screen once the root names its check window, and runs its event
        # loop once it answers a request for one desktop; a window mapped before is never shown.
        check = self.run(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"])
        if not re.search(r"0x[0-9a-f]+$", check.strip()):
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
        if self._xlib:
            self._xlib.XCloseDisplay(self._dpy)
            self._xlib = None
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def spawn(self, command, log_name, env=None):
        log = open(os.path.join(self.work, log_name), "w")
        process = subprocess.Popen(command, env=env or self.env, stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def run(self, command):
        done = subprocess.run(command, env=self.env, capture_output=True, text=True)
        return done.stdout

    # ---- windows

    def windows_named(self, pattern):
        return self.run(["xdotool", "search", "--name", pattern]).split()

    def geometry(self, wid):
        """The window's place on the screen and its size, or None while it is not viewable."""
        info = self.run(["xwininfo", "-id", wid])
        if "Map State: IsViewable" not in info:
            return None
        fields = {}
        for key, name in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                          ("w", "Width"), ("h", "Height")):
            match = re.search(rf"{name}:\s+(-?\d+)", info)
            fields[key] = int(match.group(1))
        return fields["x"], fields["y"], fields["w"], fields["h"]

    def viewable(self, pattern, size=None):
        """The first viewable window whose name matches, as (id, geometry), else None."""
        for wid in self.windows_named(pattern):
            place = self.geometry(wid)
            if place and (size is None or place[2:] == size):
                return wid, place
        return None

    # ---- the pixels

    def grab(self, x, y, w, h):
        """The screen's pixels in a rectangle: read from the screen itself, as a capture would."""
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
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xlib.XStringToKeysym.restype = ctypes.c_ulong
        xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
        xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
        xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                              ctypes.c_ulong]
        xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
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
        code = self._xlib.XKeysymToKeycode(self._dpy, self._xlib.XStringToKeysym(name.encode()))
        self._xtst.XTestFakeKeyEvent(self._dpy, code, 1, 0)
        self._xtst.XTestFakeKeyEvent(self._dpy, code, 0, 0)
        self._xlib.XSync(self._dpy, 0)
