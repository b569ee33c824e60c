#!/usr/bin/python3
"""fixture.py screen DIR [WIDTHxHEIGHT] | fixture.py wine DIR [WIDTHxHEIGHT] | fixture.py end DIR |
fixture.py serve DIR SITE | fixture.py on DIR COMMAND... | fixture.py prefix DIR [--plain]: the
virtual screen (and the Wine prefixes) or the local web server that a test run shares, set up and
ended by CTest (FIXTURES_SETUP, FIXTURES_CLEANUP); and a Wine prefix of the game's own.

`screen` starts Xvfb on a display it chooses itself and openbox on it, waits until openbox manages
the screen and answers, and leaves both running: their ids go to DIR/pids, the display to
DIR/display (":N"), where the tests read it. `wine` starts a bare Xvfb (the Windows program's tests
run with no window manager) and makes two Wine prefixes on it (fixtures.wine_prefix):
DIR/prefix with the game's font replacements, DIR/prefix-plain without, and starts each prefix's
Wine server, kept until `end`; every Wine process of the run has DIR/tmp as its TMPDIR. `end` ends the prefixes'
Wine servers and exactly the processes started, waits until they are gone, and removes DIR; where
there was no X socket folder before the screen, the empty one Xvfb made goes too, unless a program
around the run (the test command) looked first. `on` runs COMMAND on DIR's screen. `serve` starts
the page's own server (web/serve.py) on a free port for SITE and waits until it listens: its id goes
to DIR/pids, its address to DIR/url. `prefix` makes the Wine prefix DIR where it is not there yet,
on the screen DISPLAY names, with the game's font replacements (none with --plain), as
play-windows.sh plays in it."""
import glob
import os
import shutil
import subprocess
import sys

from fixtures import X11_DIR, Failure, Screen, end_processes, read_pids, save_pids, start, wait_until, wine_prefix


def screen(folder, size="1024x768", wm=True):
    if os.path.exists(folder):
        end(folder)  # a screen left by a run that was stopped
    os.makedirs(folder)
    if not os.environ.get("PIMBOLO_X11_DIR_WAS_THERE"):
        with open(os.path.join(folder, "x11-dir-was-there"), "w") as note:
            note.write("yes" if os.path.isdir(X11_DIR) else "no")
    shown = Screen(folder, tuple(int(n) for n in size.split("x")), wm=wm).start()
    pids = " ".join(str(p.pid) for p in shown.processes)
    print(f"the screen {shown.display}, {size}{', with openbox' if wm else ''} (pids {pids})")
    return shown.display


PREFIXES = ("prefix", "prefix-plain")


def wine(folder, size="1600x1200"):
    """Wine boots one prefix; the plain one is a copy of it made before the replacements go in."""
    display = screen(folder, size, wm=False)
    with open(os.path.join(folder, "wine-dirs-made"), "w") as made:
        made.write("\n".join(d for d in server_dirs() if not os.path.isdir(d)))
    os.mkdir(os.path.join(folder, "tmp"))
    env = dict(os.environ, DISPLAY=display, WINEDEBUG="-all", TMPDIR=os.path.join(folder, "tmp"))
    plain, full = (os.path.join(folder, name) for name in reversed(PREFIXES))
    for prefix in (plain, full):
        if prefix == full and subprocess.run(["cp", "-a", plain, full]).returncode != 0:
            raise Failure(f"the Wine prefix {plain} could not be copied to {full}")
        wine_prefix(dict(env, WINEPREFIX=prefix), plain=prefix == plain)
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


def end(folder):
    end_wine(folder)
    end_processes(read_pids(folder))  # the Wine servers or the window manager first, then their screen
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
        elif len(argv) in (2, 3) and argv[0] == "prefix" and argv[2:] in ([], ["--plain"]):
            wine_prefix(dict(os.environ, WINEPREFIX=os.path.abspath(argv[1])), plain=argv[2:] == ["--plain"])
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
