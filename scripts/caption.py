#!/usr/bin/python3
"""caption.py: prints the game window's caption, as the layout table has it (the second string of
the window's entry in layout/include/pimbolo/form1_layout.h), in UTF-8 whatever the locale: what a
test compares the title of a window it started with."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
with open(os.path.join(ROOT, "layout", "include", "pimbolo", "form1_layout.h"), encoding="utf-8") as header:
    entry = re.search(r"kForm1\{\s*\"[^\"]*\",\s*\"([^\"]*)\"", header.read())
sys.stdout.buffer.write(entry.group(1).encode("ascii").decode("unicode_escape").encode("utf-8"))
