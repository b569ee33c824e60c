#!/usr/bin/env python3
# build_test.py: the one quiet build (scripts/build.py), as play.sh uses it: its line about building
# comes only when there is something to build, and a failed build shows its log's end.
import contextlib
import io
import json
import os
import shutil
import tempfile
import textwrap
import unittest

import scripts_here

builder = scripts_here.load('pimbolo_build', 'build.py')

# A program, and a file made by a step of its own that names itself (as the page's site is made).
PROJECT = textwrap.dedent('''\
    cmake_minimum_required(VERSION 3.25)
    project(build_fixture CXX)
    add_executable(game game.cpp)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site.txt
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/site.in ${CMAKE_BINARY_DIR}/site.txt
        DEPENDS ${CMAKE_SOURCE_DIR}/site.in COMMENT "Rendering the site" VERBATIM)
    add_custom_target(site ALL DEPENDS ${CMAKE_BINARY_DIR}/site.txt)
    ''')
PRESETS = {'version': 6, 'configurePresets': [{'name': 'fixture', 'binaryDir': '${sourceDir}/build/${presetName}'}],
           'buildPresets': [{'name': 'fixture', 'configurePreset': 'fixture'}]}
SAY = 'Building the game'


def write(path, text):
    with open(path, 'w', encoding='utf-8') as out:
        out.write(text)


class SaysWhenItBuilds(unittest.TestCase):
    def setUp(self):
        self.source = tempfile.mkdtemp(prefix="a folder's 名前 ")
        self.addCleanup(shutil.rmtree, self.source)
        write(os.path.join(self.source, 'CMakeLists.txt'), PROJECT)
        write(os.path.join(self.source, 'CMakePresets.json'), json.dumps(PRESETS))
        write(os.path.join(self.source, 'game.cpp'), 'int main() { return 0; }\n')
        write(os.path.join(self.source, 'site.in'), 'page\n')

    def built(self):
        said = io.StringIO()
        with contextlib.redirect_stdout(said), contextlib.redirect_stderr(said):
            ok = builder.build('fixture', source=self.source, say=SAY)
        return ok, said.getvalue()

    def touch(self, name, text):
        """NAME changed after the last build: every file made ten seconds older first, in the
        order they were, so that the change is the newest file however coarse the clock."""
        for folder, _, names in os.walk(self.source):
            for other in names:
                path = os.path.join(folder, other)
                made = os.stat(path, follow_symlinks=False)
                os.utime(path, ns=(made.st_atime_ns - 10**10, made.st_mtime_ns - 10**10), follow_symlinks=False)
        write(os.path.join(self.source, name), text)

    def test_says_it_only_when_something_is_built(self):
        rows = [
            ('a tree not made yet', lambda: None, True),
            ('nothing changed', lambda: None, False),
            ('a source changed', lambda: self.touch('game.cpp', 'int main() { return 1; }\n'), True),
            ('nothing changed since', lambda: None, False),
            ('an input of a step of its own changed', lambda: self.touch('site.in', 'new page\n'), True),
        ]
        for what, change, says in rows:
            with self.subTest(what):
                change()
                ok, said = self.built()
                self.assertTrue(ok, said)
                self.assertEqual(said, SAY + '\n' if says else '')

    def test_a_failed_build_shows_its_log(self):
        self.touch('game.cpp', 'int main() { return missing_name; }\n')
        ok, said = self.built()
        self.assertFalse(ok)
        self.assertIn('missing_name', said)
        self.assertIn('FAIL: the fixture build; its log is ' + os.path.join(self.source, 'build', 'fixture-build.log'), said)


if __name__ == '__main__':
    unittest.main()
