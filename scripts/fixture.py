#!/usr/bin/python3
"""fixture.py screen DIR [WIDTHxHEIGHT] | fixture.py wine DIR [WIDTHxHEIGHT] | fixture.py end DIR |
fixture.py serve DIR SITE | fixture.py on DIR COMMAND...: the virtual screen (and the Wine prefixes)
or the local web server that a test run shares, set up and ended by CTest (FIXTURES_SETUP,
FIXTURES_CLEANUP).

`screen` starts Xvfb on a display it chooses itself and openbox on it, waits until openbox manages
the screen and answers, and leaves both running: their ids go to DIR/pids, the display to
DIR/display (":N"), where the tests read it. `wine` starts a bare Xvfb (the Windows program's tests
run with no window manager) and makes two Wine prefixes on it with scripts/wine-prefix.sh:
DIR/prefix with the game's font replacements, DIR/prefix-plain without, and starts each prefix's
Wine server, kept until `end`; every Wine process of the run has DIR/tmp as its TMPDIR. `end` ends the prefixes'
Wine servers and exactly the processes started, waits until they are gone, and removes DIR; where
there was no X socket folder before the screen, the empty one Xvfb made goes too, unless a program
around the run (the test command) looked first. `on` runs COMMAND on DIR's screen. `serve` starts
the page's own server (web/serve.py) on a free port for SITE and waits until it listens: its id goes
to DIR/pids, its address to DIR/url."""
import glob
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


def screen(folder, size="1024x768", wm=True):
    if os.path.exists(folder):
        end(folder)  # a screen left by a run that was stopped
    os.makedirs(folder)
    if not os.environ.get("PIMBOLO_X11_DIR_WAS_THERE"):
        with open(os.path.join(folder, "x11-dir-was-there"), "w") as note:
            note.write("yes" if os.path.isdir(X11_DIR) else "no")
    pids = []
    read_end, write_end = os.pipe()
    # -noreset: an X server resets whenever its last client leaves, and refuses connections meanwhile;
    # the checks below come and go before openbox is connected, and a busy machine would have
    # openbox's own connection land in such a reset ("Failed to open the display").
    with open(os.path.join(folder, "xvfb.log"), "wb") as out:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size}x24", "-nolisten", "tcp",
                                 "-noreset"],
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
    if not wm:
        with open(os.path.join(folder, "display"), "w") as out:
            out.write(display + "\n")
        print(f"the screen {display}, {size} (pid {xvfb.pid})")
        return display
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
    return display


PREFIXES = ("prefix", "prefix-plain")


def wine(folder, size="1600x1200"):
    """Wine boots one prefix; the plain one is a copy of it made before the replacements go in."""
    display = screen(folder, size, wm=False)
    with open(os.path.join(folder, "wine-dirs-made"), "w") as made:
        made.write("\n".join(d for d in server_dirs() if not os.path.isdir(d)))
    os.mkdir(os.path.join(folder, "tmp"))
    env = dict(os.environ, DISPLAY=display, WINEDEBUG="-all", TMPDIR=os.path.join(folder, "tmp"))
    plain, full = (os.path.join(folder, name) for name in reversed(PREFIXES))
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine-prefix.sh")
    for prefix, extra in ((plain, ["--plain"]), (full, [])):
        if prefix == full and subprocess.run(["cp", "-a", plain, full]).returncode != 0:
            raise Failure(f"the Wine prefix {plain} could not be copied to {full}")
        result = subprocess.run(["bash", script, *extra], env=dict(env, WINEPREFIX=prefix),
                                stdin=subprocess.DEVNULL)
        if result.returncode != 0:
            raise Failure(f"no Wine prefix in {prefix}")
    # A Wine server of its own for each prefix, kept for the whole run (persistent: it never ends by
    # itself). Otherwise the tests' first program starts one, and Debian's ends it the moment its
    # last program leaves: a test starting just then reaches it on its way out ("recvmsg:
    # Connection reset by peer").
    pids = read_pids(folder)
    for prefix in (full, plain):
        name = os.path.basename(prefix)
        server = start(["wineserver", "--foreground", "--persistent"], os.path.join(folder, f"wineserver-{name}.log"),
                       dict(env, WINEPREFIX=prefix))
        pids.append(server.pid)
        save_pids(folder, pids)
        wait_until(lambda: any(os.path.exists(os.path.join(d, "socket")) for d in server_sockets(folder, prefix)),
                   f"the Wine server of {prefix} listening", alive=lambda: server.poll() is None)
        # The prefix's session (its services and desktop) is started here, to live as long as the
        # server: started by a test's program, it would hold that test's output open, and CTest
        # would wait for it to the test's time-out.
        with open(os.path.join(folder, f"session-{name}.log"), "wb") as log:
            if subprocess.run(["wineboot"], env=dict(env, WINEPREFIX=prefix), stdin=subprocess.DEVNULL, stdout=log,
                              stderr=subprocess.STDOUT).returncode != 0:
                raise Failure(f"the Wine session of {prefix} did not start; see {log.name}")
    print(f"the Wine prefixes {full} and {plain}, each with its server (pids {' '.join(map(str, pids[1:]))})")


def server_dirs():
    return [f"/tmp/.wine-{os.getuid()}"]


def server_sockets(folder, prefix):
    """The folders where the server of PREFIX keeps its socket, named by the prefix's device and
    inode: in a folder of its own under the run's TMPDIR (Debian's Wine, which notes that folder's
    name in PREFIX/wineserver), or under /tmp/.wine-UID (upstream's)."""
    info = os.stat(prefix)
    name = f"server-{info.st_dev:x}-{info.st_ino:x}"
    return glob.glob(os.path.join(glob.escape(os.path.join(folder, "tmp")), "*", name)) + \
        [os.path.join(d, name) for d in server_dirs()]


def end_wine(folder):
    """Each prefix's Wine server, ended and waited for, and the folder of its socket removed (DIR/tmp
    is the TMPDIR of every Wine process of the run)."""
    for name in PREFIXES:
        prefix = os.path.join(folder, name)
        if not os.path.isdir(prefix):
            continue
        env = dict(os.environ, WINEPREFIX=prefix, TMPDIR=os.path.join(folder, "tmp"))
        for flag in ("-k", "-w"):
            subprocess.run(["wineserver", flag], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for server_dir in server_sockets(folder, prefix):
            shutil.rmtree(server_dir, ignore_errors=True)
    try:
        with open(os.path.join(folder, "wine-dirs-made")) as made:
            for server_dir in made.read().split("\n"):
                try:
                    os.rmdir(server_dir)  # made by this run's servers, and only where they left it empty
                except OSError:
                    pass
    except OSError:
        pass


def serve(folder, site):
    if os.path.exists(folder):
        end(folder)  # a server left by a run that was stopped
    os.makedirs(folder)
    server_py = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "web", "serve.py")
    read_end, write_end = os.pipe()
    with open(os.path.join(folder, "serve.log"), "wb") as log:
        server = subprocess.Popen([sys.executable, server_py, site, "0", "--say", "{}"], stdin=subprocess.DEVNULL,
                                  stdout=write_end, stderr=log, start_new_session=True)
    os.close(write_end)
    save_pids(folder, [server.pid])
    # It prints its address once it listens, and nothing more: the pipe's end stays open in it alone.
    with os.fdopen(read_end, "rb") as out:
        url = out.readline().decode().strip()
    if not url:
        raise Failure(f"the page's server gave no address; see {folder}/serve.log")
    with open(os.path.join(folder, "url"), "w") as saved:
        saved.write(url + "\n")
    print(f"the page's server at {url} (pid {server.pid})")


def on(folder, command):
    with open(os.path.join(folder, "display")) as saved:
        display = saved.read().strip()
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    os.execvpe(command[0], command, env)


def read_pids(folder):
    try:
        with open(os.path.join(folder, "pids")) as saved:
            return [int(p) for p in saved.read().split()]
    except OSError:
        return []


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
    end_wine(folder)
    pids = read_pids(folder)
    for pid in reversed(pids):  # the Wine servers or the window manager first, then their screen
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
        elif len(argv) in (2, 3) and argv[0] == "wine":
            wine(*argv[1:])
        elif len(argv) == 3 and argv[0] == "serve":
            serve(*argv[1:])
        elif len(argv) >= 3 and argv[0] == "on":
            on(argv[1], argv[2:])
        elif len(argv) == 2 and argv[0] == "end":
            end(argv[1])
        else:
            print(__doc__.split("\n\n")[0], file=sys.stderr)
            return 2
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        if argv[0] in ("screen", "wine", "serve"):
            for log in ("xvfb.log", "openbox.log", "serve.log"):
                try:
                    print(open(os.path.join(argv[1], log), errors="replace").read(), file=sys.stderr)
                except OSError:
                    pass
            end(argv[1])
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
