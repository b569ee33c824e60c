#!/usr/bin/env python3
# serve.py: serves the game page from a folder on 127.0.0.1 only, with the types and headers browsers
# and strict hosts use, so that the page is tried here as a real host would serve it.
#   serve.py SITE_DIR [PORT] [--say TEXT]   (port 0: any free one)
# Once it is listening it prints its address, or TEXT with {} replaced by the address; a busy port is
# one line on stderr and exit status 1.
# Text and the module go compressed where the browser accepts it, as hosts send them.
# With PIMBOLO_SERVE_LOG set, every response's path, size and size sent go to that file (benchmarks);
# PIMBOLO_SERVE_CACHE_CONTROL replaces every Cache-Control it sends (to try a host's own caching).
# A connection is closed once it has sent nothing for PIMBOLO_SERVE_IDLE_SECONDS (30), or once a
# request's head has taken PIMBOLO_SERVE_HEAD_SECONDS (20) without ending, however slowly it trickles.
# Each file's validator is an ETag made from its content.
import errno
import functools
import gzip
import hashlib
import io
import http.server
import os
import re
import shutil
import sys
import threading
import time
import urllib.parse

_log_lock = threading.Lock()

# The page needs nothing beyond its own files, and WebAssembly compiled from them.
POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' data:; "
          "font-src 'self'; manifest-src 'self'; worker-src 'self'; base-uri 'none'; object-src 'none'; "
          "frame-ancestors 'none'")


# Types sent compressed where the browser accepts it.
COMPRESSED = ('text/', 'application/wasm', 'application/manifest+json', 'image/vnd.microsoft.icon')


# A percent sign that starts no escape: such an address names no file.
BAD_ESCAPE = re.compile(r'%(?![0-9A-Fa-f]{2})')


def names_no_file(path):
    """True for a request path that cannot name a file: a broken escape, a NUL, or bytes that are
    not UTF-8 once unescaped."""
    path = path.split('?', 1)[0].split('#', 1)[0]
    if BAD_ESCAPE.search(path):
        return True
    try:
        plain = urllib.parse.unquote(path, errors='strict')
    except UnicodeDecodeError:
        return True
    return '\0' in plain


class HeadReader(io.RawIOBase):
    """A connection's input. While a request's head is read, each read waits only for what is left of
    the head's deadline, so a head that comes a byte at a time is cut off as surely as one that stops;
    otherwise a read waits for the connection's idle timeout, which is also what its writes wait for."""

    def __init__(self, connection, idle):
        self.connection = connection
        self.idle = idle
        self.deadline = None

    def readable(self):
        return True

    def readinto(self, buffer):
        if self.deadline is None:
            return self.connection.recv_into(buffer)
        left = self.deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError('the request head did not end in time')
        self.connection.settimeout(left)
        try:
            return self.connection.recv_into(buffer)
        finally:
            self.connection.settimeout(self.idle)


class Handler(http.server.SimpleHTTPRequestHandler):
    plain_size = None
    # A connection that sends nothing for this long (seconds) is closed, so a client that opens
    # connections and leaves them half-open cannot hold a thread each for good.
    timeout = float(os.environ.get('PIMBOLO_SERVE_IDLE_SECONDS') or 30)
    # A request's head (its line and headers) that has not ended this long (seconds) after it began
    # is closed, so a client cannot hold a thread by sending a header, or a byte, now and then.
    head_seconds = float(os.environ.get('PIMBOLO_SERVE_HEAD_SECONDS') or 20)
    # Connections kept open between requests, as every host keeps them: a new one for each of the
    # page's twenty files would cost the first visit more than the files themselves.
    protocol_version = 'HTTP/1.1'
    disable_nagle_algorithm = True  # a response's headers and body are two writes
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        '.html': 'text/html; charset=utf-8',
        '.css': 'text/css; charset=utf-8',
        '.txt': 'text/plain; charset=utf-8',
        '.js': 'text/javascript; charset=utf-8',
        '.wasm': 'application/wasm',
        '.woff2': 'font/woff2',
        '.webmanifest': 'application/manifest+json; charset=utf-8',
        '.ico': 'image/vnd.microsoft.icon',
    }

    def log_message(self, format, *args):  # quiet: the address is all a player needs
        pass

    def setup(self):
        super().setup()
        self.rfile.close()  # read instead through the head's deadline
        self.head = HeadReader(self.connection, self.timeout)
        self.rfile = io.BufferedReader(self.head)

    def handle_one_request(self):
        # A request it cannot read has no path of its own, and must not take the one before it.
        self.path = ''
        try:
            if not self.rfile.peek(1):  # the wait for a request to begin is the idle timeout's
                self.close_connection = True
                return
        except TimeoutError:
            self.close_connection = True
            return
        self.head.deadline = time.monotonic() + self.head_seconds
        try:
            super().handle_one_request()
        finally:
            self.head.deadline = None

    def send_head(self):
        self.plain_size = None  # one handler serves every request of a kept-open connection
        # Only this machine's own names: a page elsewhere cannot reach the server through a name of
        # its own that resolves here (DNS rebinding).
        port = self.server.server_address[1]
        host = (self.headers.get('Host') or '').lower()
        if host not in ('127.0.0.1:%d' % port, 'localhost:%d' % port, '[::1]:%d' % port):
            self.send_error(421, 'Misdirected Request')
            return None
        if names_no_file(self.path):
            self.send_error(400, 'Bad Request')
            return None
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            index = os.path.join(path, 'index.html')
            if not self.path.split('?', 1)[0].endswith('/') or not os.path.isfile(index):
                return super().send_head()  # sent on to the address with the slash, or not found
            path = index
        # The page's own files are small, so each is read whole. Its validator is its content's
        # hash, never its time: a deploy or a rollback can give a file an older or the same
        # second's time (a release zip's files all carry the commit's), which a time-based "not
        # modified" would take for the copy the browser already has.
        try:
            with open(path, 'rb') as source:
                body = source.read()
                changed = os.fstat(source.fileno()).st_mtime
        except OSError:
            self.send_error(404, 'File not found')
            return None
        kind = self.guess_type(path)
        # Compressed as hosts send it, where the browser accepts it; each form has its own tag.
        packed = 'gzip' in (self.headers.get('Accept-Encoding') or '') and kind.startswith(COMPRESSED)
        tag = '"%s%s"' % (hashlib.sha256(body).hexdigest()[:32], '-gzip' if packed else '')
        if tag in [t.strip() for t in (self.headers.get('If-None-Match') or '').split(',')]:
            self.send_response(304)
            self.send_header('ETag', tag)
            self.end_headers()
            return None
        self.plain_size = len(body)
        sent = gzip.compress(body, mtime=0) if packed else body
        self.send_response(200)
        self.send_header('Content-Type', kind)
        if packed:
            self.send_header('Content-Encoding', 'gzip')
        if kind.startswith(COMPRESSED):
            self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Content-Length', str(len(sent)))
        self.send_header('ETag', tag)
        # Sent as hosts send it (browsers keep a file a while by its age), never used for a 304.
        self.send_header('Last-Modified', self.date_time_string(changed))
        self.end_headers()
        return io.BytesIO(sent)

    def send_error(self, code, message=None, explain=None):
        # A request line it could not read is answered in the server's own version, with its status
        # line: left to the default, it would go as HTTP/0.9, a bare page that no client can tell
        # from an answer.
        if not self.command:
            self.request_version = self.protocol_version
        super().send_error(code, message, explain)

    def list_directory(self, path):  # a folder without its index.html is not shown
        self.send_error(404, 'File not found')
        return None

    def end_headers(self):
        self.send_header('Content-Security-Policy', POLICY)
        fixed = os.environ.get('PIMBOLO_SERVE_CACHE_CONTROL')
        if fixed:
            self.send_header('Cache-Control', fixed)
        elif self.path.split('?')[0].endswith(('/', '.html', '/sw.js')):
            # The page and its worker are asked for again each time: they name what else is current.
            self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def copyfile(self, source, outputfile):
        log = os.environ.get('PIMBOLO_SERVE_LOG')
        if not log:
            shutil.copyfileobj(source, outputfile)
            return
        body = source.read()
        outputfile.write(body)
        with _log_lock, open(log, 'a', encoding='utf-8') as out:  # the size before compression
            out.write('%s %d %d\n' % (self.path, self.plain_size or len(body), len(body)))


class Server(http.server.ThreadingHTTPServer):
    # The connections a few browsers open at once (six or so each, a worker's included) wait to be
    # taken, rather than being dropped and tried again a second later.
    request_queue_size = 64

    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], ConnectionError):  # a browser that hung up is no fault
            super().handle_error(request, client_address)


def main():
    args = sys.argv[1:]
    say = '{}'
    if '--say' in args:
        at = args.index('--say')
        say = args[at + 1]
        del args[at:at + 2]
    site = args[0]
    port = int(args[1]) if len(args) > 1 else 8000
    try:
        server = Server(('127.0.0.1', port), functools.partial(Handler, directory=site))
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            print('Port %d on 127.0.0.1 is busy: stop what uses it, or choose another port '
                  '(PIMBOLO_PORT=8080 bash scripts/play-web.sh).' % port, file=sys.stderr)
        else:
            print('Cannot listen on 127.0.0.1:%d: %s' % (port, error.strerror), file=sys.stderr)
        sys.exit(1)
    print(say.replace('{}', 'http://127.0.0.1:%d/' % server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
