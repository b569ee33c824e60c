#!/usr/bin/env python3
# serve_test.py: the local server answers as a careful host does: a path that names no file is a
# 400 and no traceback, a request it cannot read is its status line, a file's validator follows its
# content whatever its time, a connection left half-open or a request head that trickles is closed,
# and a few browsers' worth of connections at once are all taken and answered.
import contextlib
import http.client
import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'web', 'serve.py')


# The longest any single wait in these tests may take before it counts as a failure: far above what
# a busy machine needs, so that only a server that never does the thing reaches it.
BOUND = 30


class ServerCase(unittest.TestCase):
    settings = {'PIMBOLO_SERVE_IDLE_SECONDS': '1'}

    def setUp(self):
        self.site = tempfile.TemporaryDirectory()
        self.write('index.html', b'<p>page</p>')
        self.write('game.js', b'old')
        env = dict(os.environ, **self.settings)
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

    def connect(self):
        return socket.create_connection(('127.0.0.1', self.port), timeout=BOUND)

    def request(self, target):
        return b'GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n\r\n' % (target, self.port)

    def answer(self, connection):
        """Everything the server sends on the connection until it closes it."""
        got = b''
        while True:
            piece = connection.recv(65536)
            if not piece:
                return got
            got += piece


class Served(ServerCase):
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

    # Each is answered with its status line and the connection closed; tearDown finds no traceback.
    def test_a_request_it_cannot_read_is_its_status(self):
        host = b'Host: 127.0.0.1:%d\r\n\r\n' % self.port
        rows = [('a request line of 70 KB', b'GET /' + b'a' * 70000 + b' HTTP/1.1\r\n', 414),
                ('four words', b'GET / HTTP/1.1 more\r\n', 400),
                ('one word', b'GET\r\n', 400),
                ('a version that is not HTTP', b'GET / FTP/1.1\r\n', 400),
                ('a version with no number', b'GET / HTTP/one\r\n', 400),
                ('HTTP/2.0', b'GET / HTTP/2.0\r\n', 505),
                ('a header line of 70 KB', b'GET / HTTP/1.1\r\nX-Long: ' + b'a' * 70000 + b'\r\n', 431)]
        for what, head, status in rows:
            with self.subTest(what), self.connect() as connection:
                connection.sendall(head + host)
                got = self.answer(connection)
                self.assertEqual(got.split(b'\r\n', 1)[0][:13], b'HTTP/1.1 %d ' % status, got[:200])
                self.assertIn(b'\r\nConnection: close\r\n', got.split(b'\r\n\r\n', 1)[0] + b'\r\n')

    # One that follows a request it answered on the same connection: nothing of the first is left.
    def test_a_request_it_cannot_read_after_a_good_one(self):
        with self.connect() as connection:
            connection.sendall(self.request(b'/').replace(b'close', b'keep-alive') + b'GET / HTTP/2.0\r\n\r\n')
            got = self.answer(connection)
        first, second = got.split(b'<p>page</p>')
        self.assertTrue(first.startswith(b'HTTP/1.1 200 '), got)
        self.assertTrue(second.startswith(b'HTTP/1.1 505 '), got)
        self.assertNotIn(b'Cache-Control', second)


# A client whose request head never ends, however it trickles: the server closes it once the head
# has taken longer than its deadline, although each piece comes well within the idle timeout.
class SlowHead(ServerCase):
    DEADLINE = 2  # seconds; what is left of it after a piece is far more than a busy machine takes
    settings = {'PIMBOLO_SERVE_IDLE_SECONDS': '30', 'PIMBOLO_SERVE_HEAD_SECONDS': str(DEADLINE)}
    EVERY = 0.2  # seconds between the pieces

    def test_a_head_that_trickles_is_closed(self):
        host = b'Host: 127.0.0.1:%d\r\n' % self.port
        rows = [('a header line at a time', b'GET / HTTP/1.1\r\n' + host, lambda n: b'X-Slow-%d: 1\r\n' % n),
                ('a header a byte at a time', b'GET / HTTP/1.1\r\n' + host + b'X-Slow: ', lambda n: b'a'),
                ('the request line a byte at a time', b'G', lambda n: b'E')]
        for what, opening, piece in rows:
            with self.subTest(what), self.connect() as connection:
                start = time.monotonic()
                connection.sendall(opening)
                sent = 0
                while not select.select([connection], [], [], self.EVERY)[0]:
                    self.assertLess(time.monotonic() - start, BOUND,
                                    'the server still reads a head that has trickled for %d s' % BOUND)
                    sent += 1
                    connection.sendall(piece(sent))
                self.assertEqual(self.answer(connection), b'', 'the server answered a head that never ended')
                self.assertGreaterEqual(time.monotonic() - start, self.DEADLINE,
                                        'the server closed the head before its deadline')

    # The deadline is the head's alone: the wait before a request on a kept-open connection is the
    # idle timeout's, and a slow reader of a large file gets all of it.
    def test_the_deadline_is_the_heads_alone(self):
        with self.connect() as connection:
            connection.sendall(self.request(b'/game.js').replace(b'close', b'keep-alive'))
            got = b''
            while not got.endswith(b'old'):
                piece = connection.recv(65536)
                self.assertTrue(piece, 'the server closed the connection before its answer ended: %r' % got)
                got += piece
            self.assertTrue(got.startswith(b'HTTP/1.1 200 '), got)
            self.assertEqual(select.select([connection], [], [], 2 * self.DEADLINE)[0], [],
                             'the server closed a kept-open connection before its idle timeout')
            connection.sendall(self.request(b'/'))
            self.assertTrue(self.answer(connection).startswith(b'HTTP/1.1 200 '))
        size = 32 << 20  # more than the two ends' buffers hold
        self.write('large.bin', bytes(size))
        with socket.socket() as reader:
            reader.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
            reader.settimeout(BOUND)
            reader.connect(('127.0.0.1', self.port))
            line, rest = self.request(b'/large.bin').split(b'\r\n', 1)
            reader.sendall(line + b'\r\n')  # the head in two pieces, the second read under its deadline
            self.assertEqual(select.select([reader], [], [], self.EVERY)[0], [])
            reader.sendall(rest)
            first = reader.recv(65536)
            # The reader pauses, longer than the head's deadline, before it reads on; the server's
            # writes wait for it. (A pause of the client's own, not a wait for the server.)
            time.sleep(2 * self.DEADLINE)
            got = first + self.answer(reader)
        self.assertEqual(len(got.split(b'\r\n\r\n', 1)[1]), size, 'the server cut off a slow reader')


class ManyAtOnce(ServerCase):
    COUNT = 100

    def test_a_hundred_connections_at_once_are_all_answered(self):
        start = threading.Barrier(self.COUNT)
        answers = [None] * self.COUNT

        def fetch(at):
            start.wait(BOUND)
            with self.connect() as connection:
                connection.sendall(self.request(b'/game.js'))
                answers[at] = self.answer(connection)

        fetchers = [threading.Thread(target=fetch, args=(at,)) for at in range(self.COUNT)]
        for fetcher in fetchers:
            fetcher.start()
        for fetcher in fetchers:
            fetcher.join(2 * BOUND)
        answered = sum(1 for got in answers if got and got.startswith(b'HTTP/1.1 200 ') and got.endswith(b'old'))
        self.assertEqual(answered, self.COUNT)

    # While the server is too busy to take them (here: stopped), the system holds the connections a
    # few browsers open at once, each six or so, and each is answered once it goes on.
    def test_the_listen_queue_holds_a_few_browsers(self):
        with contextlib.ExitStack() as held:
            connections = []
            self.server.send_signal(signal.SIGSTOP)
            try:
                for _ in range(64):
                    connection = held.enter_context(socket.socket())
                    connection.settimeout(10)
                    try:
                        connection.connect(('127.0.0.1', self.port))
                    except TimeoutError:
                        self.fail('the listen queue held only %d connections' % len(connections))
                    connections.append(connection)
            finally:
                self.server.send_signal(signal.SIGCONT)
            for connection in connections:
                connection.settimeout(BOUND)
                connection.sendall(self.request(b'/game.js'))
            answered = sum(1 for connection in connections if self.answer(connection).startswith(b'HTTP/1.1 200 '))
            self.assertEqual(answered, len(connections))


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
