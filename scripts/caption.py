#!/usr/bin/python3
"""caption.py FACTS: prints the game window's caption, as a build's facts (its facts.json) give it, in
UTF-8 whatever the locale: what a test compares the title of a window it started with."""
import json
import sys

with open(sys.argv[1], encoding="utf-8") as facts:
    sys.stdout.buffer.write(json.load(facts)["caption"].encode("utf-8"))
