#!/usr/bin/python3
"""fixture.py screen DIR [WIDTHxHEIGHT] | fixture.py end DIR: the virtual screen that a test run
shares, set up and ended by CTest (FIXTURES_SETUP, FIXTURES_CLEANUP).

`screen` starts Xvfb on a display it chooses itself and openbox on it, waits until openbox manages
the screen and answers, and leaves both running: their ids go to DIR/pids, the display to
DIR/display (":N"), where the tests read it. `end` ends exactly those processes, waits until they
are gone, and removes DIR; where there was no X socket folder before the screen, the empty one
Xvfb made goes too, unless a program around the run (the test command) looked first."""
import os
import shutil
import signal
import subprocess
import sys
import time

X11_DIR = "/tmp/.X11-unix"


class Failure(Exception):
    pass


def wait_until(ready, what, seconds=20, alive=None):
    """Checks READY until it holds; bounded, and cut short when ALIVE says the process ended."""
    end = time.monotonic() + seconds
    while not ready():
        if alive is not None and not alive():
            raise Failure(f"{what}: the process ended")
        if time.monotonic() > end:
            raise Failure(f"{what}: not within {seconds} s")
        time.sleep(0.02)


def x(display, *command):
    result = subprocess.run(command, env=dict(os.environ, DISPLAY=display), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=10)
    return result.stdout if result.returncode == 0 else None


def wm_ready(display):
    """Openbox has taken the screen once the root names its check window and that window has a name,
    and its event loop runs once it carries out a request sent through the root window."""
    check = x(display, "xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK")
    if not check or "0x" not in check:
        return False
    name = x(display, "xprop", "-id", check.split()[-1], "-notype", "_NET_WM_NAME")
    if not name or '= "' not in name:
        return False
    if x(display, "xdotool", "set_num_desktops", "1") is None:
        return False
    desktops = x(display, "xprop", "-root", "-notype", "_NET_NUMBER_OF_DESKTOPS")
    return bool(desktops) and desktops.split()[-1] == "1"


def start(command, log, env=None):
    """A process of its own session, its output in LOG: it outlives this one, and holds none of
    CTest's pipes open."""
    with open(log, "wb") as out:
        return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                env=env, start_new_session=True, pass_fds=())


def screen(folder, size="1024x768"):
    if os.path.exists(folder):
        end(folder)  # a screen left by a run that was stopped
    os.makedirs(folder)
    if not os.environ.get("PIMBOLO_X11_DIR_WAS_THERE"):
        with open(os.path.join(folder, "x11-dir-was-there"), "w") as note:
            note.write("yes" if os.path.isdir(X11_DIR) else "no")
    pids = []
    read_end, write_end = os.pipe()
    with open(os.path.join(folder, "xvfb.log"), "wb") as out:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size}x24", "-nolisten", "tcp"],
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                pass_fds=(write_end,), start_new_session=True)
    os.close(write_end)
    pids.append(xvfb.pid)
    save_pids(folder, pids)
    # Xvfb writes the number of the display it chose once it takes connections, and closes the pipe.
    number = b""
    while True:
        chunk = os.read(read_end, 64)
        if not chunk:
            break
        number += chunk
        if number.endswith(b"\n"):
            break
    os.close(read_end)
    if not number.strip():
        raise Failure(f"Xvfb gave no display; see {folder}/xvfb.log")
    display = ":" + number.decode().strip()
    env = dict(os.environ, DISPLAY=display, XDG_CACHE_HOME=os.path.join(folder, "cache"))
    env.pop("WAYLAND_DISPLAY", None)
    wm = start(["openbox"], os.path.join(folder, "openbox.log"), env)
    pids.append(wm.pid)
    save_pids(folder, pids)
    try:
        wait_until(lambda: wm_ready(display), f"openbox taking the screen {display}", alive=lambda: wm.poll() is None)
    except Failure as failure:
        state = "running" if xvfb.poll() is None else f"ended with status {xvfb.returncode}"
        raise Failure(f"{failure} (Xvfb {state}; /tmp/.X11-unix holds: "
                      f"{' '.join(sorted(os.listdir(X11_DIR))) if os.path.isdir(X11_DIR) else 'no such folder'})")
    with open(os.path.join(folder, "display"), "w") as out:
        out.write(display + "\n")
    print(f"the screen {display}, {size}, with openbox (pids {' '.join(map(str, pids))})")


def save_pids(folder, pids):
    with open(os.path.join(folder, "pids"), "w") as out:
        out.write(" ".join(map(str, pids)) + "\n")


def gone(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    # A zombie is gone but for its parent's reading of it.
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def end(folder):
    try:
        with open(os.path.join(folder, "pids")) as saved:
            pids = [int(p) for p in saved.read().split()]
    except OSError:
        pids = []
    for pid in reversed(pids):  # the window manager first, then its screen
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        wait_until(lambda: gone(pid), f"process {pid} ending", seconds=30)
    note = os.path.join(folder, "x11-dir-was-there")
    if os.path.exists(note):
        with open(note) as was:
            if was.read().strip() == "no":
                try:
                    os.rmdir(X11_DIR)
                except OSError:
                    pass  # another screen has its socket there
    shutil.rmtree(folder, ignore_errors=True)


def main(argv):
    try:
        if len(argv) in (2, 3) and argv[0] == "screen":
            screen(*argv[1:])
        elif len(argv) == 2 and argv[0] == "end":
            end(argv[1])
        else:
            print(__doc__.split("\n\n")[0], file=sys.stderr)
            return 2
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        if argv[0] == "screen":
            for log in ("xvfb.log", "openbox.log"):
                try:
                    print(open(os.path.join(argv[1], log), errors="replace").read(), file=sys.stderr)
                except OSError:
                    pass
            end(argv[1])
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
