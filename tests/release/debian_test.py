#!/usr/bin/python3
"""debian_test.py [unittest options]: the Debian packages as sbuild made them, checked with
Debian's own tools: each package's version, architecture and changelog; lintian --pedantic on the
source package, the .changes and the .deb files; autopkgtest (the package's own tests, debian/tests,
in a clean testbed); piuparts (an install and a purge, and an upgrade to the version one higher);
reprotest (the source package built twice with every variation it can make here). Each tool's
output goes to a log in build/release-check, whose last lines a failure shows."""
import glob
import gzip
import os
import shutil
import subprocess
import unittest

from release import (CHECK, CHROOTS, DIST, NEXT_DIST, NEXT_VERSION, VERSION, needs, run_logged, scratch, tail)

ARCHS = ("amd64", "arm64", "armhf")
BASE = os.path.join(CHROOTS, "base.tar.gz")


def deb(arch, version=VERSION, dist=DIST):
    return os.path.join(dist, f"pimbolo_{version}_{arch}.deb")


class Packages(unittest.TestCase):
    def test_version_architecture_and_changelog(self):
        for arch in ARCHS:
            with self.subTest(arch=arch):
                package = deb(arch)
                needs(package)
                fields = subprocess.run(["dpkg-deb", "-f", package, "Version", "Architecture"], stdout=subprocess.PIPE,
                                        check=True).stdout.decode().split()
                self.assertEqual(fields, ["Version:", VERSION, "Architecture:", arch])
                folder, _ = scratch(f"deb-{arch}")
                subprocess.run(["dpkg-deb", "-x", package, folder], check=True)
                with gzip.open(os.path.join(folder, "usr", "share", "doc", "pimbolo", "changelog.gz"), "rt") as log:
                    first = log.readline()
                shutil.rmtree(folder, ignore_errors=True)
                self.assertTrue(first.startswith(f"pimbolo ({VERSION}) "), f"the package's changelog starts {first!r}")


class Lintian(unittest.TestCase):
    def test_lintian_pedantic_finds_no_tag(self):
        """No error or warning, and no info or pedantic tag left but those that debian/'s overrides
        keep, each with its reason. lintian mistakes the letters of a path that are not ASCII (a
        checkout's folder may have Japanese in its name) when it looks for the files a .dsc or
        .changes lists: it checks copies in the scratch folder, each .changes beside the files it
        lists."""
        needs(DIST)
        here, env = scratch("lintian")
        shutil.copytree(DIST, os.path.join(here, "dist"))
        listed = []
        for changes in sorted(glob.glob(os.path.join(glob.escape(CHECK), "a", "work", "debian", "*",
                                                     f"pimbolo_{VERSION}_*.changes"))):
            folder = os.path.join(here, os.path.basename(os.path.dirname(changes)))
            shutil.copytree(os.path.dirname(changes), folder, symlinks=True)
            listed.append(os.path.join(folder, os.path.basename(changes)))
        self.assertEqual(len(listed), 3, "the first build should leave three .changes")
        debs = sorted(glob.glob(os.path.join(glob.escape(here), "dist", "pimbolo_*.deb")))
        log = os.path.join(CHECK, "lintian.log")
        status = run_logged(["lintian", "--pedantic", "--display-info", "--fail-on", "error,warning,info,pedantic",
                             "--tag-display-limit", "0", os.path.join(here, "dist", f"pimbolo_{VERSION}.dsc"),
                             *listed, *debs], log, env=dict(env, TMPDIR=here))
        shutil.rmtree(here, ignore_errors=True)
        print(tail(log, 10 ** 6))
        self.assertEqual(status, 0, f"lintian --pedantic on the .dsc, the three .changes and the three .deb files; see {log}")


class Autopkgtest(unittest.TestCase):
    def test_smoke_and_core_tests_pass_in_a_clean_testbed(self):
        """On the released amd64 package, in a testbed unpacked from the bare chroot (its package
        lists fetched first: the chroot keeps none), the tests' dependencies installed there by apt."""
        needs(deb("amd64"), BASE)
        _, env = scratch("autopkgtest")
        log = os.path.join(CHECK, "autopkgtest.log")
        status = run_logged(["autopkgtest", "--apt-upgrade", "--output-dir", os.path.join(CHECK, "autopkgtest"),
                             deb("amd64"), os.path.join(DIST, f"pimbolo_{VERSION}.dsc"), "--", "unshare", "--release",
                             "bookworm", "--tarball", BASE], log, env=env)
        print(tail(log, 6))
        self.assertEqual(status, 0, f"autopkgtest; see {log}")


def mirror():
    """Debian 12 as this machine's apt reaches it."""
    targets = subprocess.run(["apt-get", "indextargets", "--format", "$(ORIGIN)|$(RELEASE)|$(REPO_URI)",
                              "Identifier: Packages"], stdout=subprocess.PIPE, check=True).stdout.decode()
    for line in targets.splitlines():
        origin, release, uri = (line.split("|") + ["", "", ""])[:3]
        if origin == "Debian" and release == "bookworm":
            return uri
    raise AssertionError("this machine's apt has no Debian 12 (bookworm) sources")


@unittest.skipUnless(os.getuid() == 0, "piuparts needs root (it installs into a chroot with chroot(2))")
class Piuparts(unittest.TestCase):
    """In a bare chroot of its own each time; its apt reads Debian 12 from this machine's mirror."""

    def piuparts(self, name, *arguments):
        needs(BASE)
        folder, env = scratch(name)
        log = os.path.join(CHECK, f"{name}.log")
        status = run_logged(["piuparts", "--tmpdir", folder, "--basetgz", BASE, "--distribution", "bookworm",
                             "--mirror", f"{mirror()} main", *arguments], log, env=env)
        print(tail(log, 4))
        return status, log

    def test_installs_and_purges_leaving_nothing_behind(self):
        needs(deb("amd64"))
        status, log = self.piuparts("piuparts", deb("amd64"))
        self.assertEqual(status, 0, f"piuparts: version {VERSION} installs and purges; see {log}")

    def test_next_version_upgrades_from_this_one(self):
        """The version one higher installed, purged, and installed over this one from a repository
        of this release's package, which piuparts writes into the chroot's sources.list."""
        needs(deb("amd64"), deb("amd64", NEXT_VERSION, NEXT_DIST))
        old, _ = scratch("previous-release")
        shutil.copy(deb("amd64"), old)
        with open(os.path.join(old, "Packages"), "wb") as packages:
            subprocess.run(["dpkg-scanpackages", ".", "/dev/null"], cwd=old, stdout=packages, stderr=subprocess.DEVNULL,
                           check=True)
        status, log = self.piuparts("piuparts-upgrade", "--bindmount", old, "--extra-repo",
                                    f"deb [trusted=yes] file://{old} ./", deb("amd64", NEXT_VERSION, NEXT_DIST))
        self.assertEqual(status, 0, f"piuparts: version {NEXT_VERSION} installs, purges and upgrades; see {log}")
        # piuparts passes a run whose upgrade it could not try (its old version unknown to apt): the
        # upgrade's own verdict must be there.
        self.assertIn("PASS: Installation, upgrade and purging tests", tail(log, 10 ** 6),
                      f"piuparts tried no upgrade from {VERSION}; see {log}")


class Reprotest(unittest.TestCase):
    def test_the_same_packages_with_every_variation(self):
        """The source package built twice on this machine, the second time with every variation that
        reprotest can make here (build path, time, time zone, locale, umask, file order, number of
        CPUs, domain and host name, kernel, ASLR, home, environment, exec path), and the packages
        compared. Not the user: reprotest 0.7.23 switches users through `sudo -h localhost`, which
        Debian 12's sudo refuses. The tests run in every other build; here they would only cost time
        (nocheck)."""
        needs(os.path.join(DIST, f"pimbolo_{VERSION}.dsc"))
        folder, env = scratch("reprotest")
        env.update(DEB_BUILD_OPTIONS="nocheck", DEB_BUILD_PROFILES="nocheck")
        log = os.path.join(CHECK, "reprotest.log")
        status = run_logged(["reprotest", f"--min-cpus={max(1, len(os.sched_getaffinity(0)) // 2)}",
                             f"--store-dir={os.path.join(CHECK, 'reprotest')}", "--vary=+all,-user_group",
                             os.path.join(DIST, f"pimbolo_{VERSION}.dsc"), "--", "null"], log, env=env, cwd=folder)
        print(tail(log, 4))
        self.assertEqual(status, 0, f"reprotest; see {log}")


if __name__ == "__main__":
    unittest.main()
