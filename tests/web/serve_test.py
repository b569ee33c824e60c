#!/usr/bin/env python3
# serve_test.py: the local server answers as a careful host does: a path that names no file is a
# 400 and no traceback, a file's validator follows its content whatever its time, and a connection
# left half-open is closed.
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import unittest

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'web', 'serve.py')


class Served(unittest.TestCase):
    def setUp(self):
        self.site = tempfile.TemporaryDirectory()
        self.write('index.html', b'<p>page</p>')
        self.write('game.js', b'old')
        env = dict(os.environ, PIMBOLO_SERVE_IDLE_SECONDS='1')
        self.server = subprocess.Popen([sys.executable, SERVER, self.site.name, '0', '--say', '{}'], env=env,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        address = self.server.stdout.readline().strip()  # printed once it listens
        self.port = int(address.rstrip('/').rsplit(':', 1)[1])

    def tearDown(self):
        self.server.terminate()
        _, errors = self.server.communicate(timeout=30)
        self.site.cleanup()
        self.assertNotIn('Traceback', errors)

    def write(self, name, body, when=None):
        path = os.path.join(self.site.name, name)
        with open(path, 'wb') as out:
            out.write(body)
        if when is not None:
            os.utime(path, (when, when))

    def get(self, path, **headers):
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=30)
        connection.putrequest('GET', path, skip_accept_encoding=True)
        for name, value in headers.items():
            connection.putheader(name.replace('_', '-'), value)
        connection.endheaders()
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response, body

    def test_a_path_that_names_no_file_is_a_bad_request(self):
        for path in ('/index.html%00.js', '/%zz', '/game%2', '/%ff%fe'):
            with self.subTest(path=path):
                self.assertEqual(self.get(path)[0].status, 400)

    def test_the_same_content_is_not_sent_again(self):
        first, _ = self.get('/game.js')
        again, body = self.get('/game.js', If_None_Match=first.getheader('ETag'))
        self.assertEqual((again.status, body), (304, b''))

    # A rollback, or a release zip whose files all carry the commit's time: the content changed but
    # its time did not move on.
    def test_new_content_with_an_older_time_is_sent(self):
        self.write('game.js', b'old', when=1700000000)
        first, _ = self.get('/game.js')
        self.write('game.js', b'new', when=1600000000)
        again, body = self.get('/game.js', If_None_Match=first.getheader('ETag'),
                               If_Modified_Since='Mon, 01 Jan 2024 00:00:00 GMT')
        self.assertEqual((again.status, body), (200, b'new'))

    # A release zip's files all carry the commit's time, so a deploy can give new content the time
    # the old content had; a copy of the same files made later gives them a newer time only.
    def test_the_validator_follows_the_content_alone(self):
        rows = [('new content at the same time', b'new', 0, 200), ('the same content at a later time', b'old', 3600, 304)]
        for what, body, later, status in rows:
            with self.subTest(what):
                self.write('game.js', b'old', when=1700000000)
                first, _ = self.get('/game.js')
                self.write('game.js', body, when=1700000000 + later)
                again, sent = self.get('/game.js', If_None_Match=first.getheader('ETag'))
                self.assertEqual((again.status, sent), (status, body if status == 200 else b''))

    def test_the_compressed_form_has_a_tag_of_its_own(self):
        plain, _ = self.get('/game.js')
        packed, _ = self.get('/game.js', Accept_Encoding='gzip')
        self.assertEqual(packed.getheader('Content-Encoding'), 'gzip')
        self.assertNotEqual(plain.getheader('ETag'), packed.getheader('ETag'))

    def test_the_folder_is_its_page(self):
        response, body = self.get('/')
        self.assertEqual((response.status, body), (200, b'<p>page</p>'))

    def test_a_half_open_connection_is_closed(self):
        with socket.create_connection(('127.0.0.1', self.port), timeout=30) as idle:
            self.assertEqual(idle.recv(1), b'')  # the server hung up; the 30 s are a bound, not a wait


class BusyPort(unittest.TestCase):
    def test_says_how_to_choose_another_port(self):
        with socket.socket() as taken:
            taken.bind(('127.0.0.1', 0))
            taken.listen()
            port = taken.getsockname()[1]
            with tempfile.TemporaryDirectory() as site:
                done = subprocess.run([sys.executable, SERVER, site, str(port)], capture_output=True, text=True,
                                      timeout=60)
        self.assertEqual(done.returncode, 1)
        self.assertIn('PIMBOLO_PORT=', done.stderr)


if __name__ == '__main__':
    unittest.main()
