#!/usr/bin/env python3
# junit_test.py: the test command's counts (scripts/junit.py) from the reports the tests write: a
# report of ctest's own, from a small project whose tests pass, fail, skip and never run, and node's
# reporter's cases, so that no failed test is ever counted as passed.
import contextlib
import io
import os
import shutil
import subprocess
import tempfile
import textwrap
import unittest

import scripts_here

junit = scripts_here.load('pimbolo_junit', 'junit.py')

# Every way a ctest test can end; ctest writes <system-out> into each case, the failed ones too.
PROJECT = textwrap.dedent('''\
    cmake_minimum_required(VERSION 3.25)
    project(junit_fixture NONE)
    enable_testing()
    add_test(NAME passes COMMAND sh -c "echo all good")
    add_test(NAME fails_with_output COMMAND sh -c "echo expected 2 clicks, counted 1; exit 1")
    add_test(NAME fails_silently COMMAND sh -c "exit 3")
    add_test(NAME skips_as_asked COMMAND sh -c "echo no screen here; exit 77")
    set_tests_properties(skips_as_asked PROPERTIES SKIP_RETURN_CODE 77)
    add_test(NAME disabled COMMAND sh -c "exit 1")
    set_tests_properties(disabled PROPERTIES DISABLED TRUE)
    add_test(NAME setup_fails COMMAND sh -c "echo no display; exit 1")
    set_tests_properties(setup_fails PROPERTIES FIXTURES_SETUP screen)
    add_test(NAME needs_the_screen COMMAND sh -c "exit 0")
    set_tests_properties(needs_the_screen PROPERTIES FIXTURES_REQUIRED screen)
    ''')


def summed(reports, what='tests'):
    """What summarise returns and prints: (ok, its output and error output together)."""
    said = io.StringIO()
    with contextlib.redirect_stdout(said), contextlib.redirect_stderr(said):
        ok = junit.summarise(reports, what)
    return ok, said.getvalue()


class CtestReport(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.top = tempfile.mkdtemp()
        with open(os.path.join(cls.top, 'CMakeLists.txt'), 'w', encoding='utf-8') as out:
            out.write(PROJECT)
        build = os.path.join(cls.top, 'build')
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([os.environ.get('PIMBOLO_CMAKE') or 'cmake', '-S', cls.top, '-B', build], check=True, **quiet)
        cls.report = os.path.join(cls.top, 'report.xml')
        # Its status says some tests failed; the report is what is judged here.
        subprocess.run([os.environ.get('PIMBOLO_CTEST') or 'ctest', '--test-dir', build, '--output-junit', cls.report],
                       **quiet)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.top)

    def test_every_failure_counts_and_is_named(self):
        ok, said = summed([self.report], 'the fixture tests')
        self.assertFalse(ok)
        self.assertIn('the fixture tests: 1 passed, 4 failed, 2 skipped', said)
        for name in ('fails_with_output', 'fails_silently', 'setup_fails', 'needs_the_screen'):
            self.assertIn(f'FAIL: {name}', said)
        for name in ('passes', 'skips_as_asked', 'disabled'):
            self.assertNotIn(f'FAIL: {name}', said)

    def test_a_failure_in_one_report_of_several_fails_the_sum(self):
        passing = self.written('passing.xml', '<testsuite><testcase name="one"/></testsuite>')
        ok, said = summed([passing, self.report])
        self.assertFalse(ok)
        self.assertIn('tests: 2 passed, 4 failed, 2 skipped', said)

    def written(self, name, text):
        path = os.path.join(self.top, name)
        with open(path, 'w', encoding='utf-8') as out:
            out.write(text)
        return path


# Node's reports, as tests/web/junit-reporter.mjs writes them, and reports that say nothing.
NODE_ROWS = [
    ('a passed case', '<testcase name="plays" classname="page.test.mjs"/>', True, '1 passed, 0 failed, 0 skipped'),
    ('a failed case with its output', '<testcase name="plays" classname="page.test.mjs"><failure message="box never opened">'
     'stack</failure><system-out>log</system-out></testcase>', False, '0 passed, 1 failed, 0 skipped'),
    ('a case its browser lacks the means for', '<testcase name="no JavaScript"><skipped type="skipped" message="x"/></testcase>',
     True, '0 passed, 0 failed, 1 skipped'),
    ('a cancelled case', '<testcase name="plays"><skipped message="cancelled"/></testcase>', False,
     '0 passed, 1 failed, 0 skipped'),
    ('an error', '<testcase name="plays"><error message="browser crashed"/></testcase>', False, '0 passed, 1 failed, 0 skipped'),
    ('no case at all', '', False, '0 passed, 0 failed, 0 skipped'),
]


class NodeReport(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as top:
            for what, cases, passes, counts in NODE_ROWS:
                with self.subTest(what):
                    report = os.path.join(top, 'report.xml')
                    with open(report, 'w', encoding='utf-8') as out:
                        out.write(f'<?xml version="1.0"?>\n<testsuite name="the page\'s tests">{cases}</testsuite>\n')
                    ok, said = summed([report])
                    self.assertEqual(ok, passes, said)
                    self.assertIn('tests: ' + counts, said)

    def test_a_missing_or_cut_report_fails(self):
        with tempfile.TemporaryDirectory() as top:
            cut = os.path.join(top, 'cut.xml')
            with open(cut, 'w', encoding='utf-8') as out:
                out.write('<testsuite><testcase name="plays">')
            for report in (os.path.join(top, 'none.xml'), cut):
                with self.subTest(report):
                    ok, said = summed([report])
                    self.assertFalse(ok)
                    self.assertIn('FAIL: no report: ' + report, said)


if __name__ == '__main__':
    unittest.main()
