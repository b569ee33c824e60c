#!/usr/bin/env python3
# picture_reference.py: a stored picture's pixels as the tests compare them, read with Pillow: RGBA
# rows from the top in a PAM file (Netpbm's, an RGB_ALPHA tuple per pixel), which a test reads in a
# few lines with no decoder of its own.
#   picture_reference.py SOURCE.bmp|SOURCE.ico|SOURCE.png OUT.pam opaque|see-through
# '-' for SOURCE or OUT reads the picture from standard input or writes to standard output (the page's
# tests give their screenshots so). A see-through picture is clear (0, 0, 0, 0) where the game's
# picture step (tools/pictures.py) makes it see-through; an icon keeps the alpha of its own mask.
import os
import sys

from PIL import Image

# The build's own picture step says what is see-through.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), '..', 'tools'))
import pictures  # noqa: E402


def reference(source, see_through):
    with Image.open(sys.stdin.buffer if source == '-' else source) as stored:
        picture = stored.convert('RGBA')
    if see_through:
        picture = pictures.see_through(picture)
        picture.putdata([(0, 0, 0, 0) if pixel[3] == 0 else pixel for pixel in picture.getdata()])
    return picture


def write_pam(picture, path):
    header = 'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' % picture.size
    data = header.encode('ascii') + picture.tobytes()
    if path == '-':
        sys.stdout.buffer.write(data)
        return
    with open(path, 'wb') as out:
        out.write(data)


def main(argv):
    if len(argv) != 4 or argv[3] not in ('opaque', 'see-through'):
        raise SystemExit('usage: picture_reference.py SOURCE OUT.pam opaque|see-through')
    write_pam(reference(argv[1], argv[3] == 'see-through'), argv[2])


if __name__ == '__main__':
    main(sys.argv)
