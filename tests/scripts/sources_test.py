#!/usr/bin/env python3
# sources_test.py: the game builds as a packager builds it, from sources that cannot be written to,
# into a build folder elsewhere, and from a folder whose path has a space, Japanese characters and a
# quote, reached through a symbolic link. The committed sources are copied there and mounted
# read-only in a mount namespace of this test's own (unshare), so that nothing of the build may land
# beside them, even for root.
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
CMAKE = os.environ.get('PIMBOLO_CMAKE', 'cmake')
SKIP = 77  # CTest's SKIP_RETURN_CODE for this test: the machine cannot make a mount namespace


def committed_files():
    listed = subprocess.run(['git', '-C', ROOT, 'ls-files', '-z', '--cached'], check=True,
                            capture_output=True).stdout
    return [name for name in listed.decode('utf-8', 'surrogateescape').split('\0') if name]


# A mount namespace of the test's own: root makes one as it is (a user namespace may not be made
# inside a chroot); anyone else in a user namespace where they are root.
UNSHARE = ['unshare', '--mount'] if os.geteuid() == 0 else ['unshare', '--map-root-user', '--mount']


def can_unshare():
    return subprocess.run([*UNSHARE, 'true'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


class BuildsFromReadOnlySources(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix='pimbolo-sources-')
        self.addCleanup(shutil.rmtree, self.scratch)
        folder = os.path.join(self.scratch, "My Games ゲーム's")
        self.sources = os.path.join(folder, 'pimbolo')
        for name in committed_files():
            target = os.path.join(self.sources, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(os.path.join(ROOT, name), target, follow_symlinks=False)
        self.link = os.path.join(self.scratch, 'via a link')
        os.symlink(folder, self.link)
        self.build = os.path.join(self.scratch, 'build elsewhere')

    def test_configures_and_builds_the_game(self):
        sources = os.path.join(self.link, 'pimbolo')
        # Inside the namespace: the sources' folder bound over itself and made read-only, a check
        # that it is, then the packager's two steps. Every path is passed as an argument of its own.
        script = r'''
            set -e
            mount --bind "$1" "$1"
            mount -o remount,bind,ro "$1"
            if touch "$1/written" 2>/dev/null; then echo "the sources could be written to"; exit 1; fi
            "$3" -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
            "$3" --build "$2" --parallel "$4" --target pimbolo
        '''
        done = subprocess.run([*UNSHARE, 'sh', '-c', script, 'sh',
                               sources, self.build, CMAKE, str(os.cpu_count() or 2)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors='replace')
        self.assertEqual(done.returncode, 0, done.stdout[-4000:])
        self.assertTrue(os.access(os.path.join(self.build, 'qt', 'pimbolo'), os.X_OK),
                        'no game program in the build folder')


if __name__ == '__main__':
    if not can_unshare():
        print('skipped: this machine cannot make a mount namespace (%s)' % ' '.join(UNSHARE))
        sys.exit(SKIP)
    unittest.main()
