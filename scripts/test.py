#!/usr/bin/python3
"""test.py [STAGE...]: the test command (`bash scripts/test.sh` runs it). It installs what the named
stages need, builds and runs their tests, and ends with one line that sums up the stages. With no
name it runs every stage, as CI does. A failed stage does not stop the ones after it. The user's
home and /tmp are left as they were: every stage runs with its home, caches, runtime and temporary
folders in one scratch folder, removed at the end, and a last check fails the run if anything
outside it changed. The tests' results come from their JUnit reports (scripts/junit.py)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from build import build  # noqa: E402  (the one quiet build with its log on failure)
from fixtures import scratch_home  # noqa: E402  (the home, caches and runtime folder of the tests' own)
from junit import ctest, summarise, stage as stage_checks  # noqa: E402  (ctest, its counts from its JUnit report)
from npm import ci as npm_ci  # noqa: E402  (npm ci, a failure said in one line)

STAGES = {
    "linux": "the Linux program: every test under AddressSanitizer and UndefinedBehaviorSanitizer, "
             "the fuzzer of the game's events, then on the release build that ships, and its package",
    "windows": "the Windows program, cross-built and run under Wine, with no locale set",
    "web": "the page: the rules as WebAssembly, then the page in Chromium and Firefox",
    "compare": "the three front ends side by side: the same five states compared region by region",
    "release": "the release files, built twice to the same bytes (the Debian packages by sbuild in clean chroots), "
               "checked by lintian, autopkgtest, piuparts and reprotest, and each of them installed and played",
    "readme": "the README's own commands, run in a clone of this commit",
    "arm": "the game for arm64 and armhf, cross-built, its tests under emulation, and its packages",
}
MOVED = ("HOME", "TMPDIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
         "XDG_STATE_HOME", "npm_config_cache")
X11_DIR = "/tmp/.X11-unix"


def run(*command, env=None):
    """Runs COMMAND in the checkout with no input; True when it succeeds."""
    sys.stdout.flush()
    return subprocess.call(command, cwd=ROOT, env=env, stdin=subprocess.DEVNULL) == 0


def stage_packages(stages, env):
    return run("bash", "scripts/install-deps.sh", *stages, env=env)


def stage_linux(stages, env):
    # The sanitizers' build, then the fuzzer of the game's events (the rules alone, built with
    # clang and libFuzzer), then the Release build the package ships, with its tests: the real
    # program on a virtual screen too, where timing differs from the sanitizers' build, and its
    # package, made by dpkg-buildpackage and checked as a desktop installs it (tests/package).
    return (build("asan") and ctest("asan", env=env) and build("fuzz") and ctest("fuzz", env=env)
            and build("release") and ctest("release", env=env))


def stage_windows(stages, env):
    # With no locale at all, as in containers and fresh systems: the game's Japanese face names
    # must reach Wine intact whatever the locale. Pimbolo.exe's tests under Wine, its imports read
    # from its own file; four at a time, as each is a Wine process and the driver runs alone on
    # the screen.
    bare = {k: v for k, v in env.items() if k not in ("LANG", "LANGUAGE") and not k.startswith("LC_")}
    bare.setdefault("CTEST_PARALLEL_LEVEL", "4")
    print("== Pimbolo.exe and its tests, cross-built with mingw-w64", flush=True)
    if not build("mingw", env=bare):
        return False
    print("== the game rules' tests and the Windows program's, through ctest under Wine", flush=True)
    return ctest("mingw", env=bare)


WEB = os.path.join(ROOT, "build", "web")


def stage_web(stages, env):
    # The rules' tests as WebAssembly under node, then the page in headless Chromium and Firefox.
    # Emscripten's own node modules, whatever node comes first on PATH.
    env = dict(env, NODE_PATH="/usr/share/nodejs")
    # Only the browsers' part needs the tools: where npm fails (its registry out of reach, a
    # setting it lacks), the rules' tests still run, and the stage fails.
    print("== the page's test tools (npm ci, pinned by tests/web/package-lock.json)", flush=True)
    tools = npm_ci(os.path.join(ROOT, "tests", "web"), os.path.join(ROOT, "build", "web-npm-ci.log"), env=env)
    print("== the game page, built with emscripten", flush=True)
    if not build("web", options=["-DBUILD_TESTING=ON"], env=env):
        return False
    print("== the rules' tests as WebAssembly under node", flush=True)
    ok = ctest("web", ["-LE", "browser"], env=env) and tools
    print("== the page in headless Chromium and Firefox", flush=True)
    if not tools:
        print("FAIL: the page's tests did not run: npm could not install their tools", file=sys.stderr, flush=True)
        return False
    return browsers(env) and ok


def browsers(env):
    """The page's tests through ctest, which starts the page's server (a fixture) before them and
    ends it after. Node's TAP goes to a log for a person to read, and a JUnit report for the counts;
    a test that is skipped is one a browser lacks the means for. The summary names each failed test
    with the start of its error; the log has the rest, and where the tests did not finish, its end
    and the tests that failed before say where they stopped."""
    report, readable = os.path.join(WEB, "page-junit.xml"), os.path.join(WEB, "browser-tests.log")
    ctest_log = os.path.join(WEB, "browser-ctest.log")
    if os.path.exists(report):
        os.remove(report)
    with open(ctest_log, "wb") as out:
        finished = subprocess.call(["ctest", "--preset", "web", "-L", "browser"], cwd=ROOT, env=env,
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT) == 0
    if not finished and not (os.path.exists(report) and os.path.getsize(report)):
        print("FAIL: the page's tests did not finish; ctest's output:", file=sys.stderr)
        print(tail(ctest_log), file=sys.stderr)
        print(f"the end of {os.path.relpath(readable, ROOT)}:", file=sys.stderr)
        print(tail(readable), file=sys.stderr)
        try:
            with open(readable, encoding="utf-8", errors="replace") as log:
                for number, line in enumerate(log, 1):
                    if line.lstrip().startswith("not ok"):
                        print(f"{number}:{line.rstrip()}", file=sys.stderr)
        except OSError:
            pass
        sys.stderr.flush()
    counted = summarise([report], f"the page's tests (see {os.path.relpath(readable, ROOT)})")
    return counted and finished


def tail(path, lines=40):
    """The last LINES lines of the file at PATH, or why there are none."""
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            return "".join(log.readlines()[-lines:]).rstrip("\n")
    except OSError as error:
        return f"  ({path}: {error.strerror})"


COMPARE = os.path.join(ROOT, "build", "compare")


def stage_compare(stages, env):
    # Qt and Wine on virtual screens of their own, the page in Chromium: each played through its
    # real events into the same five states, their pictures compared; the montage goes to
    # build/compare. Built here, with the page's browser driver (npm ci, pinned by tests/web's lock
    # file), before the comparison's test runs.
    env = dict(env, NODE_PATH="/usr/share/nodejs")
    os.makedirs(COMPARE, exist_ok=True)
    print("== building the Qt program, Pimbolo.exe and the page", flush=True)
    # The Qt program with the game's facts, written as it is configured.
    for preset, target, options in (("release", "pimbolo", ["-DBUILD_TESTING=ON"]), ("mingw", "Pimbolo", []),
                                    ("web", "pimbolo_site", [])):
        if not build(preset, log=os.path.join(COMPARE, f"{preset}-build.log"), targets=[target], options=options,
                     env=env):
            return False
    print("== the page's browser driver (npm ci)", flush=True)
    driver = os.path.join(COMPARE, "npm")
    os.makedirs(driver, exist_ok=True)
    for name in ("package.json", "package-lock.json"):
        shutil.copyfile(os.path.join(ROOT, "tests", "web", name), os.path.join(driver, name))
    if not npm_ci(driver, os.path.join(COMPARE, "npm-ci.log"), env=env):
        return False
    print("== the five states on each front end, side by side", flush=True)
    return stage_checks("compare", env=env)


def stage_release(stages, env):
    # The release files built twice and checked as they ship (tests/release), each check a CTest test.
    return stage_checks("release", env=env)


def stage_arm(stages, env):
    # Release builds only, as they ship; each architecture's tests under its emulator (qemu-user),
    # the real program on a virtual screen included, then its package checked as the linux stage
    # checks this machine's (its tests, tests/package). Both architectures, whatever the first gives.
    results = [build(preset) and ctest(preset, env=env) for preset in ("arm64", "armhf")]
    return all(results)


def stage_readme(stages, env):
    # The README's commands, each a test in a clone of this commit (tests/readme); what they need
    # is installed with the other stages' packages.
    return stage_checks("readme", env=env)


def snapshot(home, scratch, tmp="/tmp", ignore=None):
    """What the home and /tmp (TMP) hold: every path under the home with its size and time, and the
    entries of /tmp itself with their owner. The scratch folder, this checkout (its build trees are
    the tests' own, and it may well lie in the home), and paths matching the patterns in IGNORE (by
    default $PIMBOLO_CHECK_IGNORE, for a developer whose other programs use /tmp meanwhile) are
    left out."""
    skip = ["-path", scratch, "-prune", "-o", "-path", ROOT, "-prune", "-o"]
    # Split on blanks but never expanded: a pattern is find's to match (/tmp/* takes dot files and
    # whatever appears meanwhile), not to be matched against what exists now.
    # A list given as IGNORE is taken as it is: its patterns may hold blanks.
    if ignore is None:
        ignore = os.environ.get("PIMBOLO_CHECK_IGNORE", "")
    for pattern in ignore.split() if isinstance(ignore, str) else ignore:
        skip += ["-path", pattern, "-prune", "-o"]
    # Names end with a tab, as they may hold spaces; bytes throughout, whatever the locale.
    listings = [["find", tmp, "-mindepth", "1", "-maxdepth", "1", *skip, "-printf", "%p\t%u %y\n"],
                ["find", home, "-xdev", *skip, "(", "-type", "d", "-printf", "%p\tdir\n", ")", "-o",
                 "-printf", "%p\t%s %T@\n"]]
    return set(line for listing in listings
               for line in subprocess.run(listing, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                          stdin=subprocess.DEVNULL).stdout.splitlines())


def unchanged(before, after, err=None):
    """True when two snapshots agree; otherwise it says what changed (the first 40 paths) on ERR,
    a byte stream (the error output), and returns False."""
    changes = sorted(set(b"  changed or removed: " + line.split(b"\t")[0] for line in before - after)
                     | set(b"  added or changed: " + line.split(b"\t")[0] for line in after - before))
    if not changes:
        return True
    sys.stdout.flush()
    sys.stderr.flush()
    err = err or sys.stderr.buffer
    err.write(b"FAIL: the tests changed these, outside their scratch folder:\n" + b"\n".join(changes[:40]) + b"\n")
    err.flush()
    return False


def stage_env(env, scratch):
    """The stages' environment: ENV with the home, caches, runtime and temporary folders moved into
    SCRATCH (made here). npm still reads the user's own settings, ~/.npmrc or the file that
    NPM_CONFIG_USERCONFIG names (a proxy, a mirror, a certificate file that npm works only through),
    while its cache is the scratch folder's."""
    env = dict(env)
    home = env.get("HOME") or os.path.expanduser("~")
    # npm takes its settings from the environment whatever the case of their names.
    if not any(name.lower() == "npm_config_userconfig" for name in env):
        user_config = os.path.join(home, ".npmrc")
        if os.path.isfile(user_config):
            env["NPM_CONFIG_USERCONFIG"] = user_config
    for name in list(env):
        if name in MOVED or name.lower() == "npm_config_cache":
            del env[name]
    env.update(scratch_home(scratch))
    env["TMPDIR"] = os.path.join(scratch, "tmp")
    env["npm_config_cache"] = os.path.join(env["HOME"], ".npm")
    os.makedirs(env["TMPDIR"])
    return env


def took(seconds):
    seconds = int(seconds)
    return f"{seconds // 60}m{seconds % 60}s"


def main(names):
    if any(name not in STAGES for name in names):
        print(f"usage: scripts/test.sh [{' '.join(STAGES)}]...  (no name: every stage)", file=sys.stderr)
        return 2
    stages = list(dict.fromkeys(names)) or list(STAGES)
    results = []

    def run_stage(title, stage, env):
        print(f"== {title}", flush=True)
        start = time.monotonic()
        try:
            ok = stage(stages, env)
        except OSError as error:
            print(f"FAIL: {error}", file=sys.stderr, flush=True)
            ok = False
        status, spent = ("ok" if ok else "FAIL"), took(time.monotonic() - start)
        print(f"   ({status}, {spent})", flush=True)
        results.append((ok, f"{status:<5} {spent:<7} {title}"))

    def summary():
        print("== summary")
        for _, line in results:
            print(f"  {line}")
        passed = sum(1 for ok, _ in results if ok)
        print(f"stages: {passed} passed, {len(results) - passed} failed", flush=True)
        return 0 if passed == len(results) else 1

    home = os.environ.get("HOME") or os.path.expanduser("~")
    scratch = tempfile.mkdtemp()
    try:
        env = dict(os.environ)
        # The X socket folder: made by Xvfb where there is none (and by x11-common's install); the
        # stages inherit what was there, and an empty one that was not goes again before the check.
        x11_dir_mine = not env.get("PIMBOLO_X11_DIR_WAS_THERE")
        if x11_dir_mine:
            env["PIMBOLO_X11_DIR_WAS_THERE"] = "yes" if os.path.isdir(X11_DIR) else "no"

        run_stage("the Debian packages these stages need", stage_packages, env)
        if not results[-1][0]:
            return summary()
        # The check starts once the packages are in: what their own installs make is the system's
        # (systemd's, for one, makes /root/.ssh on its first install), not the tests'. But for the
        # X socket folder, which goes again at the end where it was not there before the install.
        before = snapshot(home, scratch)
        if x11_dir_mine and env["PIMBOLO_X11_DIR_WAS_THERE"] == "no":
            before = {line for line in before if not line.startswith(os.fsencode(X11_DIR) + b"\t")}
        # Set only now: a failed apt-get keeps its log in /tmp for the user to read.
        env = stage_env(env, scratch)
        # The builds this process makes itself see the same folders as the stages' scripts.
        saved = {name: os.environ.get(name) for name in MOVED}
        os.environ.update({name: env[name] for name in MOVED})
        os.environ["PIMBOLO_X11_DIR_WAS_THERE"] = env["PIMBOLO_X11_DIR_WAS_THERE"]
        for name in stages:
            run_stage(STAGES[name], globals()[f"stage_{name}"], env)
        for name, value in saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if x11_dir_mine and env["PIMBOLO_X11_DIR_WAS_THERE"] == "no":
        try:
            os.rmdir(X11_DIR)
        except OSError:
            pass
    print("== the home folder and /tmp as they were", flush=True)
    ok = unchanged(before, snapshot(home, scratch))
    results.append((ok, f"{'ok' if ok else 'FAIL':<5} {'':<7} the home folder and /tmp as they were"))
    return summary()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
