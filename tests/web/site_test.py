#!/usr/bin/env python3
# site_test.py: the site as the page's build serves it. The stylesheet (site.py's shortening) means
# what its source means: comments and the spaces around punctuation go, while the spaces that
# separate selectors and values, and every quoted string, stay as they were. Every file named by its
# content (site.py publish) carries the hash of what is served under that name, so that one name
# never stands for two contents, in any cache, from one version to the next.
import hashlib
import importlib.util
import os
import re
import shutil
import tempfile
import unittest

_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'web', 'site.py')
_spec = importlib.util.spec_from_file_location('pimbolo_site', _path)
site = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(site)

CASES = [
    ('a declaration block', 'main {\n    color: red;\n    margin: 0;\n}\n', 'main{color:red;margin:0}'),
    ('a descendant of a class', '#box .caption { padding: 4px 8px; }', '#box .caption{padding:4px 8px}'),
    ('a pseudo-class of a descendant', 'main :focus { outline: none; }', 'main :focus{outline:none}'),
    ('a pseudo-class and a pseudo-element', '#box.error .icon::before, a:hover { top: 0; }',
     '#box.error .icon::before,a:hover{top:0}'),
    ('a child and a list', '.window > *, .a + .b { margin: 0; }', '.window>*,.a + .b{margin:0}'),
    ('several values and a function', 'p { box-shadow: 0 0 0 1px #2c3e47, 0 4px 16px rgba(0, 0, 0, 0.35); }',
     'p{box-shadow:0 0 0 1px #2c3e47,0 4px 16px rgba(0,0,0,0.35)}'),
    ('arithmetic keeps its spaces', 'p { width: calc(100% - 8px); }', 'p{width:calc(100% - 8px)}'),
    ('a quoted face list', 'body { font-family: "Pimbolo P Gothic", "MS PGothic", sans-serif; }',
     'body{font-family:"Pimbolo P Gothic","MS PGothic",sans-serif}'),
    ('a string that looks like a comment', 'p::after { content: "/* kept */ { ; }"; }', 'p::after{content:"/* kept */ { ; }"}'),
    ('an escaped quote in a string', "p::after { content: 'it\\'s  here'; }", "p::after{content:'it\\'s  here'}"),
    ('a comment between two values', 'p { margin: 0/* top */auto; }', 'p{margin:0 auto}'),
    ('a comment before a comma', 'a /* first */ , b { top: 0; }', 'a,b{top:0}'),
    ('a media query', '@media (scripting: none) {\n    main { display: none; }\n}', '@media (scripting:none){main{display:none}}'),
    ('two conditions', '@media screen and (min-width: 508px) { main { top: 0; } }',
     '@media screen and (min-width:508px){main{top:0}}'),
    ('a font face', '@font-face {\n    src: url("fonts/a b.woff2") format("woff2");\n}',
     '@font-face{src:url("fonts/a b.woff2") format("woff2")}'),
]


class ShortenedStylesheet(unittest.TestCase):
    def test_cases(self):
        for what, source, served in CASES:
            with self.subTest(what):
                self.assertEqual(site.shorten_css(source), served + '\n')


# A small site as the build puts it together, each file under its own name: the page names the
# stylesheet and the scripts, the stylesheet names the font, the script names the module.
def stage_files(build):
    return {
        'index.html': '<link rel="stylesheet" href="pimbolo.css"><script src="boot.js"></script>'
                      '<script src="pimbolo.js"></script><link rel="manifest" href="manifest.webmanifest">',
        'pimbolo.css': '@font-face{src:url("fonts/pimbolo-gothic.woff2") format("woff2")}',
        'pimbolo.js': 'fetch("pimbolo.wasm");',
        'pimbolo.wasm': '\0asm build ' + build,
        'fonts/pimbolo-gothic.woff2': 'wOF2 build ' + build,
        'fonts/LICENSE.txt': 'the font\'s licence',
        'boot.js': 'navigator.serviceWorker.register("sw.js");',
        'sw.js': "const kVersion = '@VERSION@';\nconst kFiles = {\n@FILES@\n};\n",
        'manifest.webmanifest': '{"icons": [{"src": "pictures/icon-192.png"}]}',
        'pictures/icon-192.png': 'PNG',
    }


class ContentNames(unittest.TestCase):
    """Two versions differing only in the module and the font: the files that name them differ too."""

    @classmethod
    def setUpClass(cls):
        cls.top = tempfile.mkdtemp()
        cls.sites = {build: cls.published(build) for build in ('A', 'B')}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.top)

    @classmethod
    def published(cls, build):
        stage = os.path.join(cls.top, 'stage-' + build)
        for name, text in stage_files(build).items():
            path = os.path.join(stage, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as out:
                out.write(text)
        out = os.path.join(cls.top, 'site-' + build)
        site.publish(stage, out, os.environ.get('PIMBOLO_NODE') or 'node')
        return {name: open(os.path.join(out, name), 'rb').read() for name in site.site_files(out)}

    def test_each_name_carries_the_hash_of_what_it_serves(self):
        for build, files in self.sites.items():
            for name, body in files.items():
                if site.kept_name(name):
                    continue
                with self.subTest(build=build, file=name):
                    self.assertRegex(name, r'\.[0-9a-f]{8}\.')
                    self.assertIn('.' + hashlib.sha256(body).hexdigest()[:8] + '.', name)

    def test_one_name_never_stands_for_two_contents(self):
        a, b = self.sites['A'], self.sites['B']
        for name in sorted(set(a) & set(b)):
            if site.kept_name(name):
                continue
            with self.subTest(file=name):
                self.assertEqual(a[name], b[name], 'the same name, another content, in the next version')
        # The font and the module changed, and with them the stylesheet and the script that name them.
        named = lambda files, stem, kind: [name for name in files if re.fullmatch(r'%s\.[0-9a-f]{8}\.%s' % (stem, kind), name)]
        for stem, kind in (('fonts/pimbolo-gothic', 'woff2'), ('pimbolo', 'wasm'), ('pimbolo', 'css'), ('pimbolo', 'js')):
            with self.subTest(file=stem + '.' + kind):
                self.assertEqual(len(named(a, stem, kind)), 1)
                self.assertNotEqual(named(a, stem, kind), named(b, stem, kind))

    def test_every_address_is_rewritten_to_its_file(self):
        for build, files in self.sites.items():
            addresses = [(name, address.decode()) for name, body in files.items() if not name.endswith('sw.js')
                         for address in re.findall(rb'"([a-z0-9/-]+\.[0-9a-f]{8}\.[a-z0-9]+)"', body)]
            # The page's three, the font in the stylesheet, the module in the script, the icon.
            self.assertEqual(len(addresses), 6, addresses)
            for name, address in addresses:
                with self.subTest(build=build, file=name, address=address):
                    self.assertIn(address, files)


class OneFileForOneContent(unittest.TestCase):
    """Two balls of one colour, named apart in the stylesheet: one file serves both."""

    def test_the_same_picture_is_served_once(self):
        top = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, top)
        stage, out = os.path.join(top, 'stage'), os.path.join(top, 'site')
        files = {'index.html': '<link rel="stylesheet" href="pimbolo.css">',
                 'pimbolo.css': '#a{background:url("pictures/ball1.png")}#b{background:url("pictures/ball7.png")}'
                                '#c{background:url("pictures/ball2.png")}',
                 'pictures/ball1.png': 'PNG red', 'pictures/ball7.png': 'PNG red', 'pictures/ball2.png': 'PNG blue',
                 'sw.js': "const kVersion = '@VERSION@';\nconst kFiles = {\n@FILES@\n};\n",
                 'manifest.webmanifest': '{"icons": []}'}
        for name, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(stage, name)), exist_ok=True)
            with open(os.path.join(stage, name), 'w', encoding='utf-8') as f:
                f.write(text)
        site.publish(stage, out, os.environ.get('PIMBOLO_NODE') or 'node')
        pictures = sorted(os.listdir(os.path.join(out, 'pictures')))
        self.assertEqual(len(pictures), 2, pictures)
        css = next(open(os.path.join(out, name), encoding='utf-8').read() for name in site.site_files(out) if name.endswith('.css'))
        shown = re.findall(r'url\("pictures/([^"]+)"\)', css)
        self.assertEqual(shown[0], shown[1], 'the two red balls from one file')
        self.assertNotEqual(shown[0], shown[2], 'the blue ball from its own')
        self.assertEqual(sorted(set(shown)), pictures)


if __name__ == '__main__':
    unittest.main()
