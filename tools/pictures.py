#!/usr/bin/env python3
# pictures.py: the stored pictures as PNG for the page and the desktop, read and written with Pillow.
#   pictures.py png SOURCE.bmp OUT.png transparent|opaque   a ball or the floor bar
#   pictures.py icon SOURCE.ico OUT.png PIXELS                the icon, scaled up by a whole factor
#   pictures.py bmp SOURCE.bmp OUT.bmp transparent            a ball as both desktops draw it
import struct
import sys

from PIL import Image


def see_through(picture):
    """An RGBA picture as the game shows it see-through: clear (alpha 0, its colour kept) wherever it
    has its bottom-left pixel's colour, as it is elsewhere. The one place the game's see-through
    colour is worked out: the page's and the desktops' pictures, and the tests' references."""
    key = picture.getpixel((0, picture.height - 1))
    picture.putdata([(r, g, b, 0) if (r, g, b, a) == key else (r, g, b, a) for (r, g, b, a) in picture.getdata()])
    return picture


def read_bmp(path, transparent):
    """A stored bitmap as RGBA; a transparent one made see-through (see_through). PATH may also be
    an open file."""
    with Image.open(path) as stored:
        picture = stored.convert('RGBA')
    return see_through(picture) if transparent else picture


def read_icon(path, pixels):
    """The icon's image as RGBA, its AND mask applied, each pixel scaled up to a crisp square."""
    with Image.open(path) as stored:
        icon = stored.convert('RGBA')
    if pixels % icon.width != 0 or pixels % icon.height != 0:
        raise SystemExit('%s: %d pixels is no whole multiple of its %dx%d' % (path, pixels, icon.width, icon.height))
    return icon.resize((pixels, pixels), Image.Resampling.NEAREST)


def write_png(picture, path):
    """A palette PNG: the pictures have a few colours, so this is their smallest exact form. Only
    the pixels go in (no time, resolution or text chunks), so the same picture gives the same file."""
    pixels = list(picture.getdata())
    colours = sorted(set(pixels), key=lambda p: (p[3], p))
    if len(colours) > 256:
        raise SystemExit(path + ': too many colours for a palette')
    index = {p: i for i, p in enumerate(colours)}
    out = Image.new('P', picture.size)
    out.putdata([index[p] for p in pixels])
    out.putpalette([channel for p in colours for channel in p[:3]])
    alphas = bytes(p[3] for p in colours).rstrip(b'\xff')
    options = {'transparency': alphas} if alphas else {}
    out.save(path, 'PNG', compress_level=9, **options)


def write_bmp(picture, path):
    """A 32-bit bitmap with its alpha channel (a version 5 header with bit fields), which the Qt and
    Windows front ends read with their built-in readers and draw as it is, with no key colour. The
    see-through pixels are black, so the colours are also premultiplied, as Windows blends them.
    Rows bottom first, as bitmaps keep them; nothing in it but the pixels and their colour space."""
    width, height = picture.size
    pixels = bytearray()
    for y in reversed(range(height)):
        for x in range(width):
            r, g, b, a = picture.getpixel((x, y))
            pixels += bytes((b, g, r, a) if a else (0, 0, 0, 0))
    header = struct.pack('<IiiHHIIiiII', 124, width, height, 1, 32, 3, len(pixels), 0, 0, 0, 0)
    header += struct.pack('<IIII', 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    # The system's own colour space ('Win '), as plain bitmaps have: a named one (sRGB) would make
    # Qt convert every picture it draws through a colour transform, a tenth of a megabyte of tables.
    header += b' niW' + bytes(36 + 12 + 16)
    offset = 14 + len(header)
    with open(path, 'wb') as out:
        out.write(b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset) + header + pixels)


def main(argv):
    if len(argv) != 5 or argv[1] not in ('png', 'bmp', 'icon'):
        raise SystemExit(__doc__ or 'usage: pictures.py png|bmp|icon SOURCE OUT HOW')
    _, kind, source, out, how = argv
    if kind in ('png', 'bmp'):
        if how not in ('transparent', 'opaque'):
            raise SystemExit('pictures.py: a bitmap is transparent or opaque, not ' + how)
        picture = read_bmp(source, how == 'transparent')
        (write_png if kind == 'png' else write_bmp)(picture, out)
    else:
        write_png(read_icon(source, int(how)), out)


if __name__ == '__main__':
    main(sys.argv)
