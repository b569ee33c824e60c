#!/usr/bin/env python3
# serve.py: serves the game page from a folder on 127.0.0.1 only, with the types browsers insist on.
#   serve.py SITE_DIR [PORT]   (port 0: any free one); prints the address once it is listening
# With PIMBOLO_SERVE_LOG set, every response's path and body size go to that file (for benchmarks).
import functools
import http.server
import os
import shutil
import sys
import threading

_log_lock = threading.Lock()


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        '.wasm': 'application/wasm',
        '.woff2': 'font/woff2',
        '.webmanifest': 'application/manifest+json',
        '.js': 'text/javascript',
        '.ico': 'image/vnd.microsoft.icon',
    }

    def log_message(self, format, *args):  # quiet: the address is all a player needs
        pass

    def copyfile(self, source, outputfile):
        log = os.environ.get('PIMBOLO_SERVE_LOG')
        if not log:
            shutil.copyfileobj(source, outputfile)
            return
        body = source.read()
        outputfile.write(body)
        with _log_lock, open(log, 'a', encoding='utf-8') as out:
            out.write('%s %d\n' % (self.path, len(body)))


def main():
    site = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), functools.partial(Handler, directory=site))
    print('http://127.0.0.1:%d/' % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
