#!/usr/bin/env python3
# serve.py: serves the game page from a folder on 127.0.0.1 only, with the types browsers insist on.
#   serve.py SITE_DIR [PORT]   (port 0: any free one); prints the address once it is listening
import functools
import http.server
import sys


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
