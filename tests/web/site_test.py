#!/usr/bin/env python3
# site_test.py: the stylesheet as the page's build serves it (site.py's shortening) means what its
# source means: comments and the spaces around punctuation go, while the spaces that separate
# selectors and values, and every quoted string, stay as they were.
import importlib.util
import os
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


if __name__ == '__main__':
    unittest.main()
