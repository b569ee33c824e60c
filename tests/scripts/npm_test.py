#!/usr/bin/env python3
# npm_test.py: npm as the test command runs it: the user's own settings (~/.npmrc, or the file
# NPM_CONFIG_USERCONFIG names) take effect while the cache stays in the run's scratch folder, and a
# failed `npm ci` (scripts/npm.py) is one line that names npm's error and the log.
import base64
import hashlib
import json
import os
import shutil
import socket
import subprocess
import tempfile
import unittest

from scripts_here import SCRIPTS, load

runner = load('pimbolo_test_command', 'test.py')
npm = load('pimbolo_npm', 'npm.py')


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as out:
        out.write(text)


class UsersSettings(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.top)
        self.home = os.path.join(self.top, 'user home')
        # A port nothing listens on: bound, so that nothing else takes it meanwhile, and refused.
        self.closed = socket.socket()
        self.closed.bind(('127.0.0.1', 0))
        self.addCleanup(self.closed.close)
        self.registry = 'http://127.0.0.1:%d/' % self.closed.getsockname()[1]

    def stage_env(self, user_env):
        scratch = tempfile.mkdtemp(dir=self.top)
        env = {name: value for name, value in os.environ.items()
               if not name.lower().startswith('npm_config_') and name not in runner.MOVED}
        return scratch, runner.stage_env({**env, 'HOME': self.home, **user_env}, scratch)

    def npm_config(self, env, name):
        return subprocess.run(['npm', 'config', 'get', name], env=env, cwd=self.top, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, text=True, check=True).stdout.strip()

    def test_the_users_settings_take_effect_and_the_cache_stays_in_the_scratch_folder(self):
        elsewhere = os.path.join(self.top, 'settings', 'npmrc')
        rows = [('~/.npmrc', os.path.join(self.home, '.npmrc'), {}),
                ('NPM_CONFIG_USERCONFIG', elsewhere, {'NPM_CONFIG_USERCONFIG': elsewhere})]
        for what, settings, user_env in rows:
            with self.subTest(what):
                write(settings, 'registry=%s\ncache=%s\n' % (self.registry, os.path.join(self.home, '.npm')))
                scratch, env = self.stage_env(user_env)
                self.assertEqual(self.npm_config(env, 'registry'), self.registry)
                self.assertEqual(self.npm_config(env, 'cache'), os.path.join(scratch, 'home', '.npm'))
                os.remove(settings)

    def test_a_failed_install_is_one_line_naming_the_error_and_the_log(self):
        write(os.path.join(self.home, '.npmrc'), 'registry=%s\nfetch-retries=0\n' % self.registry)
        _, env = self.stage_env({})
        folder = os.path.join(self.top, 'tools')
        tarball = b'not there'
        write(os.path.join(folder, 'package.json'), json.dumps(
            {'name': 'tools', 'private': True, 'dependencies': {'pimbolo-tool': '1.0.0'}}))
        write(os.path.join(folder, 'package-lock.json'), json.dumps({
            'name': 'tools', 'lockfileVersion': 3, 'requires': True,
            'packages': {
                '': {'name': 'tools', 'dependencies': {'pimbolo-tool': '1.0.0'}},
                'node_modules/pimbolo-tool': {
                    'version': '1.0.0', 'resolved': self.registry + 'pimbolo-tool/-/pimbolo-tool-1.0.0.tgz',
                    'integrity': 'sha512-' + base64.b64encode(hashlib.sha512(tarball).digest()).decode()},
            }}))
        log = os.path.join(self.top, 'logs', 'npm-ci.log')
        done = subprocess.run(['/usr/bin/python3', '-B', os.path.join(SCRIPTS, 'npm.py'), folder, log], env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, '')
        self.assertEqual(done.stderr, 'FAIL: npm ci in %s (ECONNREFUSED); its log is %s\n' % (folder, log))
        with open(log, encoding='utf-8') as kept:
            text = kept.read()
        self.assertIn('ECONNREFUSED', text)
        self.assertNotIn('\x1b[', text, 'no colour codes in the log')


if __name__ == '__main__':
    unittest.main()
