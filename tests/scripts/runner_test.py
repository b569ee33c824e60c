#!/usr/bin/env python3
# runner_test.py: the test command's own judgement (scripts/test.py): its last check finds what a
# run left in the home or in /tmp, and a stage of two architectures passes only when both do.
import io
import os
import shutil
import tempfile
import unittest

import scripts_here

runner = scripts_here.load('pimbolo_test_command', 'test.py')


def write(path, text='x'):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as out:
        out.write(text)


# Each row: what a run does between the two snapshots, and the paths the check must name (relative to
# the folder that holds the home and the stand-in for /tmp, where the run's scratch folder is), or none.
CHECK_ROWS = [
    ('a file left in the home', lambda at: write(at('home/.cache/pimbolo/left')), ['home/.cache/pimbolo/left']),
    ('a file of the home grown', lambda at: write(at('home/.bashrc'), 'grown'), ['home/.bashrc']),
    ('a file of the home removed', lambda at: os.remove(at('home/.bashrc')), ['home/.bashrc']),
    ('a name with spaces and Japanese', lambda at: write(at('home/ぴんぼろ の記録')), ['home/ぴんぼろ の記録']),
    ('a scratch file left in /tmp', lambda at: write(at('tmp/pimbolo-left/x')), ['tmp/pimbolo-left']),
    ('a folder of its own left in /tmp', lambda at: os.mkdir(at('tmp/.X99-lock')), ['tmp/.X99-lock']),
    ('the run\'s own scratch folder in /tmp', lambda at: write(at('tmp/scratch/home/.npm/_logs/debug.log')), []),
    ('what the ignore patterns leave out', lambda at: write(at('tmp/other-developer.sock')), []),
    ('nothing', lambda at: None, []),
]


class HomeAndTmpCheck(unittest.TestCase):
    def fresh(self):
        """A home with a file in it, and a /tmp with the run's scratch folder."""
        self.top = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.top)
        write(self.at('home/.bashrc'))
        os.makedirs(self.at('tmp/scratch'))

    def at(self, name):
        return os.path.join(self.top, name)

    def snapshot(self):
        return runner.snapshot(self.at('home'), self.at('tmp/scratch'), tmp=self.at('tmp'),
                               ignore=[self.at('tmp/other-*')])

    def test_names_what_a_run_changed(self):
        for what, change, named in CHECK_ROWS:
            with self.subTest(what):
                self.fresh()
                before = self.snapshot()
                change(self.at)
                said = io.BytesIO()
                ok = runner.unchanged(before, self.snapshot(), err=said)
                said = said.getvalue().decode('utf-8')
                self.assertEqual(ok, not named, said)
                for name in named:
                    self.assertIn(self.at(name), said)


class StageEnvironment(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.top)
        self.home = os.path.join(self.top, 'home')
        os.makedirs(self.home)
        self.scratch = os.path.join(self.top, 'scratch')
        os.makedirs(self.scratch)

    def test_moves_the_home_and_caches_but_keeps_the_users_npm_settings(self):
        write(os.path.join(self.home, '.npmrc'), 'fetch-retries=0\n')
        elsewhere = os.path.join(self.top, 'elsewhere.npmrc')
        rows = [
            ('~/.npmrc', {}, os.path.join(self.home, '.npmrc')),
            ('NPM_CONFIG_USERCONFIG', {'NPM_CONFIG_USERCONFIG': elsewhere}, elsewhere),
            ('npm_config_userconfig', {'npm_config_userconfig': elsewhere}, elsewhere),
        ]
        for what, extra, read in rows:
            with self.subTest(what):
                scratch = tempfile.mkdtemp(dir=self.scratch)
                env = runner.stage_env({'HOME': self.home, 'NPM_CONFIG_CACHE': '/somewhere/npm', **extra}, scratch)
                config = {name.lower(): value for name, value in env.items() if name.lower() == 'npm_config_userconfig'}
                self.assertEqual(config, {'npm_config_userconfig': read})
                self.assertEqual(env['HOME'], os.path.join(scratch, 'home'))
                caches = [value for name, value in env.items() if name.lower() == 'npm_config_cache']
                self.assertEqual(caches, [os.path.join(scratch, 'home', '.npm')], 'one cache, in the scratch folder')
                for name in ('HOME', 'TMPDIR', 'XDG_RUNTIME_DIR'):
                    self.assertTrue(os.path.isdir(env[name]), name)

    def test_without_npm_settings_names_none(self):
        env = runner.stage_env({'HOME': self.home}, self.scratch)
        self.assertEqual([name for name in env if name.lower() == 'npm_config_userconfig'], [])


class ArmStage(unittest.TestCase):
    """The arm stage with stand-ins for the build and the tests (its package's checks among them) of
    each architecture: it passes only when every step of both passed, and tries both whatever the first
    gave."""

    def judge(self, failing):
        tried = []

        def step(kind, preset):
            tried.append((kind, preset))
            return (kind, preset) not in failing
        fakes = {'build': lambda preset, *_, **__: step('build', preset),
                 'ctest': lambda preset, *_, **__: step('tests', preset)}
        saved = {name: getattr(runner, name) for name in fakes}
        for name, fake in fakes.items():
            setattr(runner, name, fake)
        try:
            return runner.stage_arm(['arm'], {}), tried
        finally:
            for name, value in saved.items():
                setattr(runner, name, value)

    def test_passes_only_when_both_architectures_pass(self):
        rows = [
            ('both pass', set(), True),
            ('arm64 does not build', {('build', 'arm64')}, False),
            ('a test of armhf fails', {('tests', 'armhf')}, False),
            ('both fail', {('tests', 'arm64'), ('build', 'armhf')}, False),
        ]
        for what, failing, passes in rows:
            with self.subTest(what):
                ok, tried = self.judge(failing)
                self.assertEqual(ok, passes)
                self.assertEqual({preset for _, preset in tried}, {'arm64', 'armhf'}, 'both architectures tried')


if __name__ == '__main__':
    unittest.main()
