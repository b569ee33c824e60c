#!/usr/bin/python3
"""files_test.py [unittest options]: the release's files. The two builds give the same bytes
(diffoscope says what differs), SHA256SUMS holds for them and lists the eight files, the zips'
members are in byte order, the licence is the MIT text of debian/copyright, and configure refuses
a version that the changelog has no entry for."""
import glob
import hashlib
import os
import shutil
import subprocess
import unittest

from release import (CHECK, DIST, FILES, NEXT_SOURCES, NEXT_VERSION, OTHER, OTHER_DEBIAN, ROOT, VERSION, needs,
                     scratch, tail)


def other_dist():
    """The second build's files together, with their sums as release.sh writes them."""
    together = os.path.join(OTHER, "dist")
    shutil.rmtree(together, ignore_errors=True)
    os.makedirs(together)
    for folder in (os.path.join(OTHER, "dist-other"), os.path.join(OTHER_DEBIAN, "dist")):
        needs(folder)
        for name in os.listdir(folder):
            if name != "SHA256SUMS":
                shutil.copy(os.path.join(folder, name), together)
    with open(os.path.join(together, "SHA256SUMS"), "w") as sums:
        for name in sorted(os.listdir(together), key=os.fsencode):
            if name != "SHA256SUMS":
                with open(os.path.join(together, name), "rb") as file:
                    sums.write(f"{hashlib.sha256(file.read()).hexdigest()}  {name}\n")
    return together


class SameBytes(unittest.TestCase):
    def test_the_two_builds_give_the_same_files_byte_for_byte(self):
        needs(DIST)
        other = other_dist()
        self.assertEqual(sorted(os.listdir(DIST)), sorted(os.listdir(other)), "the two builds made different files")
        for name in sorted(os.listdir(DIST)):
            with self.subTest(file=name):
                with open(os.path.join(DIST, name), "rb") as mine, open(os.path.join(other, name), "rb") as theirs:
                    if mine.read() == theirs.read():
                        continue
                diff = os.path.join(CHECK, f"{name}.diff")
                subprocess.run(["diffoscope", "--no-progress", "--text", diff, os.path.join(DIST, name),
                                os.path.join(other, name)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                shown = "\n".join(tail(diff, 10 ** 9).splitlines()[:40]) if os.path.exists(diff) else "(nothing)"
                self.fail(f"{name} differs between the two builds; diffoscope says (all of it in {diff}):\n{shown}")


class Files(unittest.TestCase):
    def setUp(self):
        needs(DIST)

    def test_sha256sums_hold(self):
        done = subprocess.run(["sha256sum", "--quiet", "-c", "SHA256SUMS"], cwd=DIST, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
        self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))

    def test_dist_holds_the_eight_files_and_their_sums(self):
        self.assertEqual(sorted(os.listdir(DIST), key=os.fsencode), sorted(FILES + ["SHA256SUMS"], key=os.fsencode),
                         f"dist/ should hold the eight files of version {VERSION} and SHA256SUMS")

    def test_sha256sums_lists_the_eight_files(self):
        with open(os.path.join(DIST, "SHA256SUMS")) as sums:
            self.assertEqual([line.split()[1] for line in sums], FILES)

    def test_zip_members_in_byte_order(self):
        """As release.sh writes them: an order that a folder's listing gave would make the same files
        give other bytes elsewhere."""
        for zip_file in sorted(glob.glob(os.path.join(glob.escape(DIST), "*.zip"))):
            with self.subTest(zip=os.path.basename(zip_file)):
                members = subprocess.run(["unzip", "-Z1", zip_file], stdout=subprocess.PIPE, check=True).stdout.splitlines()
                self.assertEqual(members, sorted(members), f"{os.path.basename(zip_file)}'s members are not in byte order")


def normalised(text):
    return " ".join(text.replace("\r", "").split())


class Licence(unittest.TestCase):
    def test_licence_carries_the_mit_text_of_debian_copyright(self):
        with open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as licence:
            text = licence.read()
        mit = text[text.index("Permission is hereby granted"):]
        with open(os.path.join(ROOT, "debian", "copyright"), encoding="utf-8") as copyright_file:
            lines = copyright_file.read().splitlines()
        start = lines.index("License: MIT")
        body = []
        for line in lines[start + 1:]:
            if line.startswith("License:"):
                continue
            body.append("" if line == " ." else line[1:] if line.startswith(" ") else line)
        debian = "\n".join(body)
        self.assertIn("Permission", debian, "debian/copyright has no MIT text")
        self.assertEqual(normalised(mit), normalised(debian[debian.index("Permission"):]))


class Version(unittest.TestCase):
    def test_configure_refuses_a_version_the_changelog_has_no_entry_for(self):
        folder, env = scratch("version-refused")
        copy = os.path.join(folder, "src")
        shutil.copytree(NEXT_SOURCES, copy, symlinks=True, ignore=shutil.ignore_patterns("build"))
        shutil.copy(os.path.join(ROOT, "debian", "changelog"), os.path.join(copy, "debian", "changelog"))
        log = os.path.join(CHECK, "next-probe.log")
        with open(log, "wb") as out:
            status = subprocess.call(["cmake", "-S", copy, "-B", os.path.join(folder, "probe"), "-DPIMBOLO_QT=OFF",
                                      "-DBUILD_TESTING=OFF"], env=env, stdout=out, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL)
        shutil.rmtree(folder, ignore_errors=True)
        self.assertNotEqual(status, 0, f"configure took version {NEXT_VERSION} with no changelog entry for it; see {log}")
        self.assertIn("debian/changelog starts with", tail(log, 10 ** 6), f"configure failed for another reason; see {log}")


if __name__ == "__main__":
    unittest.main()
