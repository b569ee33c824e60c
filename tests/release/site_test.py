#!/usr/bin/python3
"""site_test.py [unittest options]: the site, unpacked into a sub-folder of a static web host: its
licences, its files named by their content, its worker naming the version, and the page played
from /games/pimbolo/ in Chromium up to its first tick."""
import glob
import hashlib
import os
import re
import subprocess
import sys
import unittest

from release import CHECK, DIST, FACTS, HERE, ROOT, VERSION, needs, run_logged, scratch, tail
import fixture  # noqa: E402  (the page's own server, as the tests of the page start it)

WEB_ZIP = os.path.join(DIST, f"pimbolo-{VERSION}-web.zip")
# What keeps its name from one version to the next: the page, the app's manifest, the worker, the texts.
FIXED_NAMES = ("index.html", "manifest.webmanifest", "sw.js")


def setUpModule():
    global www, site, env
    needs(WEB_ZIP, FACTS)
    folder, env = scratch("site")
    www = os.path.join(folder, "www")
    os.makedirs(os.path.join(www, "games"))
    subprocess.run(["unzip", "-q", WEB_ZIP, "-d", os.path.join(www, "games")], check=True)
    site = os.path.join(www, "games", "pimbolo")


class Site(unittest.TestCase):
    def test_the_site_carries_the_licence_and_the_fonts_licence_beside_the_font(self):
        with open(os.path.join(site, "LICENSE.txt"), "rb") as theirs, open(os.path.join(ROOT, "LICENSE"), "rb") as ours:
            self.assertEqual(theirs.read(), ours.read(), "the site's LICENSE.txt is not LICENSE")
        fonts = os.path.join(site, "fonts")
        self.assertTrue(os.path.isfile(os.path.join(fonts, "LICENSE.txt")) and
                        os.path.getsize(os.path.join(fonts, "LICENSE.txt")) > 0, "no licence beside the font")
        self.assertTrue(glob.glob(os.path.join(glob.escape(fonts), "pimbolo-gothic.*.woff2")), "no font")

    def test_every_other_file_is_named_by_its_content(self):
        for folder, _, files in os.walk(site):
            for name in files:
                if name in FIXED_NAMES or name.endswith(".txt"):
                    continue
                with open(os.path.join(folder, name), "rb") as file:
                    digest = hashlib.sha256(file.read()).hexdigest()[:8]
                with self.subTest(file=os.path.relpath(os.path.join(folder, name), site)):
                    self.assertIn(f".{digest}.", name, "not named by its content")

    def test_the_worker_names_the_version(self):
        with open(os.path.join(site, "sw.js"), encoding="utf-8") as worker:
            self.assertRegex(worker.read(), re.compile(rf"^const kVersion ?= ?[\"']{re.escape(VERSION)}-", re.MULTILINE))

    def test_the_page_from_a_sub_folder_plays_its_first_tick_in_chromium(self):
        web = os.path.join(ROOT, "tests", "web")
        if not os.path.isdir(os.path.join(web, "node_modules", "puppeteer-core")):
            self.assertEqual(run_logged([sys.executable, "-B", os.path.join(ROOT, "scripts", "npm.py"), web,
                                         os.path.join(CHECK, "npm.log")], os.path.join(CHECK, "npm-run.log")), 0,
                             "npm ci in tests/web")
        server = os.path.join(CHECK, "site-server")
        self.addCleanup(fixture.end, server)
        fixture.serve(server, www)
        with open(os.path.join(server, "url")) as saved:
            url = saved.read().strip().rstrip("/") + "/games/pimbolo/"
        log = os.path.join(CHECK, "chromium.log")
        # The page's helpers read the game's facts from the first build, and the site from the zip.
        status = run_logged(["node", os.path.join(HERE, "first_tick.mjs"), url], log,
                            env=dict(env, PIMBOLO_FACTS=FACTS, PIMBOLO_SITE=site))
        self.assertEqual(status, 0, f"the site from /games/pimbolo/ in Chromium: {tail(log, 10)}")


if __name__ == "__main__":
    unittest.main()
