#!/usr/bin/python3
"""windows_test.py FOLDER [unittest options]: the Windows files under Wine, in the prefix of the
run's Wine fixture (scripts/fixture.py wine FOLDER): the zip unpacked into a folder with a space and
Japanese letters in its name, what Windows shows of its program under Properties, Details, and the
program started from there; the installer, its install, its shortcut, its uninstall entry and its
uninstall leaving nothing behind, then the version one higher installed over it, and this version
refused over that one."""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import unittest

from release import CHECK, DIST, FACTS, NEXT_DIST, NEXT_PROGRAM, NEXT_VERSION, ROOT, VERSION, needs, scratch
from fixtures import Failure, Screen, gone, wait_until

WINE = os.path.realpath(sys.argv.pop(1)) if __name__ == "__main__" else None
ZIP = os.path.join(DIST, f"Pimbolo-{VERSION}-windows-x64.zip")
MSI = os.path.join(DIST, f"Pimbolo-{VERSION}-x64.msi")
NEXT_MSI = os.path.join(NEXT_DIST, f"Pimbolo-{NEXT_VERSION}-x64.msi")
PLAYGROUND = "ピンボロ の 遊び場"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"


def setUpModule():
    global screen, env, prefix, caption
    needs(ZIP, MSI, FACTS)
    screen = Screen.attach(WINE)
    prefix = os.path.join(WINE, "prefix")
    _, home = scratch("windows-home")
    # Wine names Unix files in the locale's charset, so the folder's Japanese letters reach it only
    # through a UTF-8 locale, whatever the caller's (on Windows itself names are UTF-16 in any locale).
    env = dict(home, DISPLAY=screen.display, WINEPREFIX=prefix, TMPDIR=os.path.join(WINE, "tmp"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d", LC_ALL="C.UTF-8")
    with open(FACTS, encoding="utf-8") as facts:
        caption = json.load(facts)["caption"]


def tearDownModule():
    screen.stop()


def wine(*command, log=None):
    """A Wine command in the prefix; its exit status, its output to LOG (appended) or its text."""
    if log:
        with open(log, "ab") as out:
            return subprocess.call(["wine", *command], env=env, stdin=subprocess.DEVNULL, stdout=out,
                                   stderr=subprocess.STDOUT)
    return subprocess.run(["wine", *command], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout.decode("utf-8", "replace").replace("\r", "")


def windows_path(path):
    return subprocess.run(["winepath", "-w", path], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          check=True).stdout.decode().strip()


def game_window_shows(test, started, what):
    """Waits for the game's window and checks its title; then ends the game's process and waits until
    it and its window are gone, the prefix's Wine server left running."""
    try:
        wid, _ = wait_until(lambda: screen.viewable("^Pimbolo"), f"{what}: the game's window", 60)
    except Failure as failure:
        test.fail(f"{failure} (its output: {started})")
    title = screen.run(["xdotool", "getwindowname", wid]).rstrip("\n")
    pid = screen.run(["xdotool", "getwindowpid", wid]).strip()
    if pid.isdigit():
        os.kill(int(pid), signal.SIGTERM)
        wait_until(lambda: gone(int(pid)), f"the game (process {pid}) ending", 30)
    else:
        subprocess.run(["wineserver", "-k"], env=env)  # no process named: all of the prefix's
    wait_until(lambda: not screen.exists(wid), "the game's window gone", 30)
    test.assertEqual(title, caption, "the window's title")


class Zip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = os.path.join(prefix, "drive_c", "users", "Public", PLAYGROUND)
        shutil.rmtree(cls.folder, ignore_errors=True)
        os.makedirs(cls.folder)
        subprocess.run(["unzip", "-q", ZIP, "-d", cls.folder], check=True)
        cls.game = os.path.join(cls.folder, f"Pimbolo-{VERSION}")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_the_zip_holds_the_program_its_readme_and_licence_in_one_folder(self):
        found = sorted(os.path.relpath(os.path.join(d, f), self.folder) for d, _, files in os.walk(self.folder)
                       for f in files)
        self.assertEqual(found, [f"Pimbolo-{VERSION}/{name}" for name in ("LICENSE.txt", "Pimbolo.exe", "README.txt")])

    def test_its_licence_is_the_projects(self):
        with open(os.path.join(self.game, "LICENSE.txt"), encoding="utf-8", newline="") as theirs, \
                open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as ours:
            self.assertEqual(theirs.read().replace("\r", "").rstrip("\n"), ours.read().rstrip("\n"))

    def test_its_readme_names_the_version(self):
        with open(os.path.join(self.game, "README.txt"), encoding="utf-8", errors="replace") as readme:
            self.assertIn(f"Pimbolo {VERSION} for Windows", readme.read())

    def test_the_programs_details(self):
        """What Windows shows under Properties, Details: the product's name, version and copyright."""
        resources = subprocess.run(["x86_64-w64-mingw32-windres", "-i", os.path.join(self.game, "Pimbolo.exe"), "-O", "rc"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode(errors="replace")
        numbers = VERSION.replace(".", ", ")
        for pattern in (f"FILEVERSION {numbers}, 0", f"PRODUCTVERSION {numbers}, 0", 'VALUE "ProductName", "Pimbolo"',
                        f'VALUE "ProductVersion", "{VERSION}"', f'VALUE "FileVersion", "{VERSION}"',
                        re.compile(r'VALUE "LegalCopyright", "Copyright \(c\) [0-9]* The Pimbolo developers"')):
            with self.subTest(detail=getattr(pattern, "pattern", pattern)):
                self.assertRegex(resources, pattern if hasattr(pattern, "pattern") else re.escape(pattern))

    def test_no_link_time(self):
        """Zero where the linker would stamp the time of the link, whatever SOURCE_DATE_EPOCH says."""
        headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", os.path.join(self.game, "Pimbolo.exe")],
                                 env=dict(os.environ, TZ="UTC"), stdout=subprocess.PIPE, check=True).stdout.decode()
        self.assertRegex(headers, re.compile(r"^Time/Date\s+Thu Jan  1 00:00:00 1970$", re.MULTILINE))

    def test_the_program_started_from_that_folder_shows_its_window(self):
        log = os.path.join(CHECK, "zip-game.log")
        with open(log, "wb") as out:
            game = subprocess.Popen(["wine", "Pimbolo.exe"], cwd=self.game, env=env, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT)
        self.addCleanup(game.wait, 30)
        game_window_shows(self, log, "Pimbolo.exe started from the zip's folder")


def msi_property(msi, name):
    table = subprocess.run(["msiinfo", "export", msi, "Property"], stdout=subprocess.PIPE, check=True).stdout.decode()
    for line in table.replace("\r", "").splitlines():
        fields = line.split("\t")
        if fields[0] == name and len(fields) > 1:
            return fields[1]
    return None


def package_code(msi):
    info = subprocess.run(["msiinfo", "suminfo", msi], stdout=subprocess.PIPE, check=True).stdout.decode()
    return re.search(r"^Revision number \(UUID\): (.*)$", info, re.MULTILINE).group(1)


def entries():
    """The uninstall entries named Pimbolo: (key, DisplayVersion, Publisher, DisplayIcon) each."""
    found, key, values = [], None, {}

    def done():
        if key and values.get("DisplayName") == "Pimbolo":
            found.append((key, values.get("DisplayVersion"), values.get("Publisher"), values.get("DisplayIcon")))
    for line in wine("reg", "query", UNINSTALL, "/s").splitlines():
        if line.startswith("HKEY"):
            done()
            key, values = line.strip(), {}
            continue
        value = re.match(r"^\s+(\S+)\s+REG_\w+\s+(.*)$", line)
        if value:
            values[value.group(1)] = value.group(2)
    done()
    return found


class Installer(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        needs(NEXT_MSI, NEXT_PROGRAM)
        cls.work, _ = scratch("installer")
        subprocess.run(["unzip", "-q", ZIP, "-d", cls.work], check=True)
        cls.zip_game = os.path.join(cls.work, f"Pimbolo-{VERSION}")
        cls.program_files = os.path.join(prefix, "drive_c", "Program Files", "Pimbolo")
        cls.log = os.path.join(CHECK, "msiexec.log")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def msiexec(self, *arguments):
        return wine("msiexec", *arguments, log=self.log) == 0

    def shortcuts(self):
        # Windows makes the shortcut in the Start menu of all users; Wine in the installing user's.
        return sorted(os.path.join(d, f) for d, _, files in os.walk(os.path.join(prefix, "drive_c"))
                      for f in files if "/Start Menu/Programs/" in os.path.join(d, f) + "/" and
                      f.lower().endswith(".lnk") and "pimbolo" in f.lower())

    def traces(self):
        """Whatever of the game is in the prefix: its files and folders, and the registry's lines that
        name it, as the prefix's Wine server has them now (regedit's export of the whole registry)."""
        found = set()
        for folder, dirs, files in os.walk(os.path.join(prefix, "drive_c")):
            dirs[:] = [d for d in dirs if d != PLAYGROUND]
            found.update(os.path.join(folder, name) for name in dirs + files if "pimbolo" in name.lower())
        export = os.path.join(self.work, "registry.reg")
        if os.path.exists(export):
            os.remove(export)
        self.assertEqual(wine("regedit", "/e", windows_path(export), log=self.log), 0, "regedit exported no registry")
        with open(export, "rb") as exported:
            text = exported.read().decode("utf-16")
        found.update(line for line in text.replace("\r", "").splitlines() if "pimbolo" in line.lower())
        return found

    def same_file(self, a, b):
        with open(a, "rb") as one, open(b, "rb") as other:
            return one.read() == other.read()

    def test_install_uninstall_and_upgrade(self):
        with self.subTest("the installer's ProductVersion"):
            self.assertEqual(msi_property(MSI, "ProductVersion"), VERSION)
        with self.subTest("both versions' installers share the UpgradeCode and have their own ProductCode"):
            self.assertEqual(msi_property(MSI, "UpgradeCode"), msi_property(NEXT_MSI, "UpgradeCode"))
            self.assertNotEqual(msi_property(MSI, "ProductCode"), msi_property(NEXT_MSI, "ProductCode"))
        with self.subTest("both versions' installers have their own package code"):
            self.assertNotEqual(package_code(MSI), package_code(NEXT_MSI))

        before = self.traces()
        program = os.path.join(self.program_files, "Pimbolo.exe")
        self.assertTrue(self.msiexec("/i", windows_path(MSI), "/qn"), f"msiexec /i {os.path.basename(MSI)} /qn; see {self.log}")
        with self.subTest("Pimbolo.exe is in Program Files, the file of the zip"):
            self.assertTrue(self.same_file(program, os.path.join(self.zip_game, "Pimbolo.exe")))
        with self.subTest("LICENSE.txt and README.txt are beside it"):
            for name in ("LICENSE.txt", "README.txt"):
                self.assertTrue(self.same_file(os.path.join(self.program_files, name), os.path.join(self.zip_game, name)), name)
        lnk = self.shortcuts()
        with self.subTest("one shortcut in the Start menu, to Pimbolo.exe with the game's icon"):
            self.assertEqual(len(lnk), 1, lnk)
            text = "\n".join(subprocess.run(["strings", "-a", *flag, lnk[0]], stdout=subprocess.PIPE, check=True)
                             .stdout.decode(errors="replace") for flag in ([], ["-el"]))
            self.assertIn(r"C:\Program Files\Pimbolo\Pimbolo.exe", text)
            self.assertRegex(text, re.compile(r"pimbolo\.ico$", re.IGNORECASE | re.MULTILINE))
        with self.subTest("one uninstall entry: this version by The Pimbolo developers, with the program's icon"):
            code = msi_property(MSI, "ProductCode")
            self.assertEqual(entries(), [(f"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{code}",
                                          VERSION, "The Pimbolo developers", r"C:\Program Files\Pimbolo\Pimbolo.exe,0")])
        with self.subTest("the installed game starts from its shortcut"):
            self.assertTrue(lnk, "no shortcut to start")
            log = os.path.join(CHECK, "msi-game.log")
            self.assertEqual(wine("start", "/unix", lnk[0], log=log), 0, f"wine start /unix; see {log}")
            game_window_shows(self, log, "the game started from its shortcut")
        self.assertTrue(self.msiexec("/x", windows_path(MSI), "/qn"), f"msiexec /x /qn; see {self.log}")
        with self.subTest("nothing of the game is left in the prefix"):
            self.assertEqual(sorted(self.traces() - before), [])

        # Version one higher, installed over this one.
        self.msiexec("/i", windows_path(MSI), "/qn")
        self.assertTrue(self.msiexec("/i", windows_path(NEXT_MSI), "/qn"),
                        f"msiexec /i {os.path.basename(NEXT_MSI)} /qn over version {VERSION}; see {self.log}")
        with self.subTest(f"one uninstall entry, of version {NEXT_VERSION}"):
            self.assertEqual([entry[1] for entry in entries()], [NEXT_VERSION])
        with self.subTest(f"Program Files holds the program of version {NEXT_VERSION}"):
            self.assertTrue(self.same_file(program, NEXT_PROGRAM))
        with self.subTest("one shortcut in the Start menu"):
            self.assertEqual(len(self.shortcuts()), 1, self.shortcuts())
        with self.subTest(f"version {VERSION} is refused over version {NEXT_VERSION}, which stays"):
            self.assertFalse(self.msiexec("/i", windows_path(MSI), "/qn"), f"version {VERSION} installed over {NEXT_VERSION}")
            self.assertEqual([entry[1] for entry in entries()], [NEXT_VERSION])
            self.assertTrue(self.same_file(program, NEXT_PROGRAM))
        self.assertTrue(self.msiexec("/x", windows_path(NEXT_MSI), "/qn"), f"msiexec /x of {NEXT_VERSION}; see {self.log}")
        with self.subTest("nothing of the game is left in the prefix"):
            self.assertEqual(sorted(self.traces() - before), [])


if __name__ == "__main__":
    unittest.main()
