#!/usr/bin/python3
"""builds.py STEP: one step of the release checks' builds, each a CTest fixture that the checks
require (a step that fails leaves the checks that need it not run, which counts as their failure):
  sources     build/release-check afresh, with two copies of the sources: one in a folder with a
              space and Japanese letters in its name, and one whose version is one higher (for the
              upgrades), with a changelog entry of its own
  chroot-build, chroot-base
              the clean chroots, made once for the run by mmdebstrap: sbuild's, with the build
              dependencies, and a bare one (the testbed of autopkgtest and piuparts)
  a           release.sh in this tree: every file, the Debian packages by sbuild
  b-other     the copy's Windows and web files: a day later, in UTC+14, in Japanese, with umask
              077, as the unprivileged user nobody (when run as root), in folders on a tmpfs of a
              mount namespace of its own (a tmpfs lists a folder's files newest first, where this
              folder's file system lists them in another order: a release file that took the order
              a folder lists its files in comes out different)
  b-debian    the copy's Debian packages, in the same time zone, locale and umask, as this user:
              sbuild's unshare mode needs the subordinate ids that nobody has none of, and builds in
              a chroot of its own as a user of its own whoever runs it (reprotest varies the user)
  next        the copy one version higher: its installer and amd64 package
  clean       the scratch folder removed (the chroots, Wine's prefix, the unpacked files)"""
import os
import pwd
import re
import shutil
import subprocess
import sys

from release import (CHECK, CHROOTS, COPY, NEXT, NEXT_SOURCES, NEXT_VERSION, OTHER, OTHER_DEBIAN, ROOT, SCRATCH,
                     VERSION, epoch, run_logged, scratch)

PATH = "PATH=/usr/local/bin:/usr/bin:/bin"
LOCALE = os.path.join(OTHER, "locale")


def copy_sources(folder):
    os.makedirs(folder, exist_ok=True)
    names = subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, stdout=subprocess.PIPE, check=True).stdout
    packed = subprocess.run(["tar", "-c", "--null", "-T", "-", "-f", "-"], cwd=ROOT, input=names,
                            stdout=subprocess.PIPE, check=True).stdout
    subprocess.run(["tar", "-x", "-C", folder, "-f", "-"], input=packed, check=True)


def sources():
    shutil.rmtree(CHECK, ignore_errors=True)
    os.makedirs(SCRATCH)
    for folder in ("home", "tmp", "locale"):
        os.makedirs(os.path.join(OTHER, folder))
    copy_sources(COPY)
    if subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", os.path.join(LOCALE, "ja_JP.UTF-8")],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
        with open(os.path.join(OTHER, "locale-name"), "w") as name:
            name.write("ja_JP.UTF-8\n")
    copy_sources(NEXT_SOURCES)
    lists = os.path.join(NEXT_SOURCES, "CMakeLists.txt")
    with open(lists, encoding="utf-8") as read:
        text = read.read()
    text = re.sub(r"^(project\(Pimbolo\b.*?^ *VERSION )\d+\.\d+\.\d+$", rf"\g<1>{NEXT_VERSION}", text, 1,
                  re.MULTILINE | re.DOTALL)
    with open(lists, "w", encoding="utf-8") as write:
        write.write(text)
    manifest = os.path.join(NEXT_SOURCES, "win32", "pimbolo.manifest")
    with open(manifest, encoding="utf-8") as read:
        text = read.read()
    with open(manifest, "w", encoding="utf-8") as write:
        write.write(text.replace(f' name="Pimbolo" version="{VERSION}.0"', f' name="Pimbolo" version="{NEXT_VERSION}.0"'))
    next_changelog()
    print(f"the sources copied to {COPY} and, as version {NEXT_VERSION}, to {NEXT_SOURCES}")


def next_changelog():
    """The copy one version higher gets a changelog entry of its version (the check that configure
    refuses a version without one configures a copy with the changelog as it was)."""
    changelog = os.path.join(NEXT_SOURCES, "debian", "changelog")
    date = subprocess.run(["date", "-u", "-R", "-d", "@" + epoch()], stdout=subprocess.PIPE, check=True).stdout.decode()
    with open(changelog, encoding="utf-8") as read:
        old = read.read()
    with open(changelog, "w", encoding="utf-8") as write:
        write.write(f"pimbolo ({NEXT_VERSION}) unstable; urgency=medium\n\n  * A version to test upgrades with.\n\n"
                    f" -- The Pimbolo developers <pimbolo@users.noreply.invalid>  {date.strip()}\n\n" + old)


def chroot(kind):
    tarball = os.path.join(CHROOTS, "build.tar" if kind == "build" else "base.tar.gz")
    _, env = scratch(f"chroot-{kind}")
    status = run_logged(["bash", os.path.join(ROOT, "packaging", "chroot.sh"), kind, tarball],
                        os.path.join(CHECK, f"chroot-{kind}.log"), env)
    if status == 0:
        print(f"mmdebstrap made the {kind} chroot, {os.path.getsize(tarball) // 2 ** 20} MB")
    return status


def other_locale():
    try:
        with open(os.path.join(OTHER, "locale-name")) as name:
            return name.read().strip()
    except OSError:
        return "C.UTF-8"


def a():
    _, env = scratch("build-a")  # its home, caches and TMPDIR
    env.update(TZ="UTC", LC_ALL="C.UTF-8", SOURCE_DATE_EPOCH=epoch())
    return run_logged(["bash", os.path.join(ROOT, "scripts", "release.sh"), "--chroot",
                       os.path.join(CHROOTS, "build.tar"), "--out", os.path.join(CHECK, "a", "dist"),
                       "--work", os.path.join(CHECK, "a", "work")], os.path.join(CHECK, "a.log"), env)


def b_other():
    as_other, user = [], pwd.getpwuid(os.getuid()).pw_name
    if os.getuid() == 0:
        try:
            nobody = pwd.getpwnam("nobody")
        except KeyError:
            nobody = None
        if nobody:
            subprocess.run(["chown", "-R", f"{nobody.pw_uid}:{nobody.pw_gid}", OTHER], check=True)
            as_other = ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups"]
            if subprocess.run([*as_other, "test", "-w", os.path.join(OTHER, "home")]).returncode == 0:
                user = "nobody"
            else:
                as_other = []
                subprocess.run(["chown", "-R", f"{os.getuid()}:{os.getgid()}", OTHER], check=True)
    fs = os.path.join(OTHER, "fs")
    os.makedirs(fs, exist_ok=True)
    own_fs = ["unshare", "--mount", "--propagation", "private"] if os.getuid() == 0 else \
        ["unshare", "--user", "--map-root-user", "--mount", "--propagation", "private"]
    on_tmpfs = [*own_fs, "sh", "-c", 'mount -t tmpfs -o mode=0777 pimbolo-release "$1" && shift && exec "$@"', "_", fs]
    if subprocess.run([*on_tmpfs, "true"], stderr=subprocess.DEVNULL).returncode == 0:
        folders = "on a tmpfs"
    else:
        on_tmpfs, folders = [], "on this file system"
        print("note: no mount namespace for a tmpfs here: the second build's folders list their files as the first's do")
    locale = other_locale()
    print(f"release.sh windows web as {user}, a day later, in UTC+14, {locale} and umask 077, {folders}", flush=True)
    # libfaketime leaves the monotonic clocks alone: make and the compilers run at their usual speed.
    command = [*on_tmpfs, *as_other, "env", "-i", PATH, f"HOME={OTHER}/home", f"TMPDIR={OTHER}/tmp",
               f"LOCPATH={LOCALE}", f"LC_ALL={locale}", "TZ=Pacific/Kiritimati", f"SOURCE_DATE_EPOCH={epoch()}",
               "FAKETIME_DONT_FAKE_MONOTONIC=1", "faketime", "-f", "+1d", "bash", "scripts/release.sh",
               "windows", "web", "--out", os.path.join(OTHER, "dist-other"), "--work", os.path.join(fs, "work")]
    try:
        return run_logged(command, os.path.join(CHECK, "b.log"), cwd=COPY, preexec_fn=lambda: os.umask(0o077))
    finally:
        if as_other:  # this user's again, to look at or remove
            subprocess.run(["chown", "-R", f"{os.getuid()}:{os.getgid()}", OTHER], check=True)


def b_debian():
    # Its own folders lie outside the copy's folder, with this user's umask: sbuild's chroots,
    # unpacked inside, must be reached.
    os.makedirs(OTHER_DEBIAN, exist_ok=True)
    locale = other_locale()
    print(f"release.sh deb arm64 armhf of that copy, in UTC+14, {locale} and umask 077", flush=True)
    command = ["env", "-i", PATH, f"HOME={OTHER_DEBIAN}/home", f"TMPDIR={OTHER_DEBIAN}/tmp", f"LOCPATH={LOCALE}",
               f"LC_ALL={locale}", "TZ=Pacific/Kiritimati", f"SOURCE_DATE_EPOCH={epoch()}",
               "bash", "-c", 'umask 077; mkdir -p "$HOME" "$TMPDIR"; exec bash scripts/release.sh "$@"', "_",
               "deb", "arm64", "armhf", "--chroot", os.path.join(CHROOTS, "build.tar"),
               "--out", os.path.join(OTHER_DEBIAN, "dist"), "--work", os.path.join(OTHER_DEBIAN, "work")]
    return run_logged(command, os.path.join(CHECK, "b-debian.log"), cwd=COPY)


def next_build():
    _, env = scratch("build-next")
    env.update(SOURCE_DATE_EPOCH=epoch())
    return run_logged(["bash", os.path.join(NEXT_SOURCES, "scripts", "release.sh"), "windows", "deb", "--chroot",
                       os.path.join(CHROOTS, "build.tar"), "--out", os.path.join(NEXT, "dist"),
                       "--work", os.path.join(NEXT, "work")], os.path.join(CHECK, "next.log"), env)


def clean():
    # Whatever a stopped run left running in it is ended by its own fixture's clean-up (the Wine
    # prefix's); the chroots' files may be another user's.
    subprocess.run(["rm", "-rf", SCRATCH], check=True)
    return 0


STEPS = {"sources": lambda: sources() or 0, "chroot-build": lambda: chroot("build"),
         "chroot-base": lambda: chroot("base"), "a": a, "b-other": b_other, "b-debian": b_debian,
         "next": next_build, "clean": clean}

if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in STEPS:
        sys.exit(__doc__.split("\n\n")[0] + f"\nsteps: {' '.join(STEPS)}")
    sys.exit(1 if STEPS[sys.argv[1]]() else 0)
