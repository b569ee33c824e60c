# picture.py: what a client area shows, read from its pixels alone: where each ball is and whether it
# is drawn whole, the floor bar, the window's background, and where the texts' ink lies.
import json
import os
import re
import sys

from PIL import Image, ImageChops

# The build's own picture step says what is see-through.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "..", "tools"))
import pictures  # noqa: E402


class Layout:
    """The window's parts as the layout table places them, as the game's facts give them: each part
    as (left, top, width, height) in client pixels, by its role's name in capitals (FLOOR_BAR, the
    balls as BALL1 to BALL9); and the steps Start gives balls 1 to 9, in pixels a tick, which say
    where a moving ball may be seen."""

    def __init__(self, facts_file):
        with open(facts_file, encoding="utf-8") as read:
            facts = json.load(read)
        self.parts = {}
        for part in facts["parts"]:
            name = re.sub("(?<=.)([A-Z])", r"_\1", part["role"]).upper() + (str(part["ball"]) if part["ball"] else "")
            self.parts[name] = (part["left"], part["top"], part["width"], part["height"])
        self.size = (facts["form"]["width"], facts["form"]["height"])
        self.balls = [self.parts[f"BALL{n}"] for n in range(1, 10)]
        self.floor = self.parts["FLOOR_BAR"]
        self.steps = facts["startSteps"]

    def middle(self, name):
        left, top, width, height = self.parts[name]
        return left + width // 2, top + height // 2


class Balls:
    """The stored ball pictures: each as it must look over a background, and its see-through mask."""

    def __init__(self, pictures_dir):
        self.pictures = []
        for n in range(1, 10):
            shown = pictures.read_bmp(os.path.join(pictures_dir, f"ball{n}.bmp"), True)
            self.pictures.append((shown.convert("RGB"), shown.getchannel("A")))

    def over(self, n, background):
        picture, mask = self.pictures[n - 1]
        shown = Image.new("RGB", picture.size, background)
        shown.paste(picture, (0, 0), mask)
        return shown


def crop(image, rect):
    left, top, width, height = rect
    return image.crop((left, top, left + width, top + height))


def background(image, layout):
    """The window's own colour: left of the first ball, below the texts and above the balls."""
    left = layout.balls[0][0]
    return image.getpixel((left // 2, layout.balls[0][1] - 80))


def ball_place(image, layout, balls, n, bg, from_row=0):
    """Ball n's top as the picture shows it: ('whole', top) when every row of it that can be seen
    is exactly the stored ball (or ('absent', None) when none is), else ('broken', first row)."""
    left, _, width, height = layout.balls[n - 1]
    floor_top = layout.floor[1]
    strip = image.crop((left, from_row, left + width, floor_top))
    empty = Image.new("RGB", strip.size, bg)
    found = ImageChops.difference(strip, empty).getbbox()
    if found is None:
        return "absent", None
    first = found[1] + from_row
    shown = balls.over(n, bg)
    for top in range(first - height + 1, first + 1):
        expected = empty.copy()
        expected.paste(shown, (0, top - from_row))
        if ImageChops.difference(strip, expected).getbbox() is None:
            return "whole", top
    return "broken", first


def is_floor_bar(image, layout):
    """The floor bar: pure red over its whole place, and not a pixel beyond it to the right or below."""
    left, top, width, height = layout.floor
    bar = image.crop((left, top, left + width, top + height))
    red = Image.new("RGB", bar.size, (255, 0, 0))
    if ImageChops.difference(bar, red).getbbox() is not None:
        return False
    beside = []
    if left + width < image.width:
        beside.append(image.crop((left + width, top, left + width + 1, top + height)))
    if top + height < image.height:
        beside.append(image.crop((left, top + height, left + width, top + height + 1)))
    return all(ImageChops.difference(b, Image.new("RGB", b.size, (255, 0, 0))).convert("L")
               .point(lambda v: 255 if v == 0 else 0).getbbox() is None for b in beside)


def ink_mask(image, bg, threshold=64):
    """Where a picture is clearly darker than its background: the ink of dark text."""
    light = sum(bg) / 3
    grey = image.convert("L")
    return grey.point(lambda v: 255 if light - v > threshold else 0)


# Lines set 12 px apart touch: a row with no more than this much ink (a lone descender, or the
# fringe of a stroke) parts two lines, where both are at least MIN_LINE rows tall (a capital's bar
# above a sparse row is no line of its own).
SPARSE_ROW = 2
MIN_LINE = 5


def ink_lines(image, rect, bg, threshold=64):
    """The lines of ink in a rectangle of the picture: each as (top, bottom, left, right), in the
    picture's pixels; a line is a run of rows with ink, lines are parted by rows without."""
    left, top, width, height = rect
    mask = ink_mask(image.crop((left, top, left + width, top + height)), bg, threshold)
    data = mask.tobytes()
    counts = [sum(1 for v in data[y * width:(y + 1) * width] if v) for y in range(height)]
    bands, y = [], 0
    while y < height:
        if counts[y] <= SPARSE_ROW:
            y += 1
            continue
        start = y
        while y < height and counts[y] > SPARSE_ROW:
            y += 1
        touching = bands and all(counts[r] for r in range(bands[-1][1] + 1, start))
        if touching and min(bands[-1][1] - bands[-1][0] + 1, y - start) < MIN_LINE:
            bands[-1] = (bands[-1][0], y - 1)
        else:
            bands.append((start, y - 1))
    lines = []
    for start, end in bands:
        box = mask.crop((0, start, width, end + 1)).getbbox()
        lines.append((top + start, top + end, left + box[0], left + box[2] - 1))
    return lines


def first_long_run(image, bg, run=40):
    """The first row with an unbroken run of at least run pixels unlike the background (a button's
    edge; a text's strokes are never that long), or None."""
    differs = ImageChops.difference(image, Image.new("RGB", image.size, bg)).convert("L")
    data = differs.point(lambda v: 255 if v > 16 else 0).tobytes()
    for y in range(image.height):
        row = data[y * image.width:(y + 1) * image.width]
        if b"\xff" * run in row:
            return y
    return None


def without_balls(image, layout, places, bg):
    """The picture with every ball seen whole painted over in the window's colour."""
    cleared = image.copy()
    for (left, _, width, height), (kind, top) in zip(layout.balls, places):
        if kind == "whole":
            cleared.paste(bg, (left, max(top, 0), left + width, min(top + height, layout.floor[1])))
    return cleared


def darkest(image, rect):
    left, top, width, height = rect
    return min(image.crop((left, top, left + width, top + height)).convert("L").getdata())


def flat_outside(image, rects, bg):
    """The first pixel outside every rectangle that is not the background, or None."""
    mask = Image.new("L", image.size, 255)
    for left, top, width, height in rects:
        mask.paste(0, (left, top, left + width, top + height))
    differs = ImageChops.difference(image, Image.new("RGB", image.size, bg)).convert("L")
    differs = differs.point(lambda v: 255 if v else 0)
    found = ImageChops.multiply(differs, mask).getbbox()
    return None if found is None else found[:2]
