#!/usr/bin/env python3
# compare.py: the three front ends side by side. Each is played into the same five states through
# its real events (the Qt program and Pimbolo.exe under Wine, each on a virtual screen of its own
# with openbox, and the page in headless Chromium), all three at once; then their client areas and
# boxes are compared region by region, the regions taken from the layout's facts. It writes the
# montage of the five states, the three front ends side by side, to OUT/montage.png, and for each
# state that differs OUT/failed-STATE.png; it prints a line for each difference and ends with
# "compare: N states agree, N differ".
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

from PIL import Image, ImageDraw

# The test fixtures, shared with the tests of the real program (scripts/fixtures.py).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "..", "scripts"))
import fronts  # noqa: E402
import picture  # noqa: E402
from fixtures import Failure, scratch_home  # noqa: E402
from play import WARNING_BALLS, Play  # noqa: E402

STATES = (("rest", "at rest"), ("tick", "the first tick"), ("clicked", "ball 1 clicked once"),
          ("verdict", "the verdict box"), ("warning", "the idle-ball warning"))
FRONTS = ("qt", "wine", "page")
NAMES = {"qt": "Qt", "wine": "Wine", "page": "page"}


def arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--qt", required=True, help="the Qt program")
    parser.add_argument("--exe", required=True, help="Pimbolo.exe")
    parser.add_argument("--site", required=True, help="the page's site folder")
    parser.add_argument("--facts", required=True, help="the game's facts (facts.json, as the build writes it)")
    parser.add_argument("--puppeteer", required=True, help="a folder whose node_modules has puppeteer-core")
    parser.add_argument("--out", required=True, help="where the pictures go")
    parser.add_argument("--only", default=",".join(FRONTS), help="the front ends to play (all three unless told)")
    parser.add_argument("--again", action="store_true", help="compare the last run's pictures again, without playing")
    parser.add_argument("--front", choices=FRONTS, help=argparse.SUPPRESS)  # one front end, in a process of its own
    return parser.parse_args()


root = os.path.realpath(os.path.join(os.path.dirname(__file__), "../.."))


def make_front(name, args, layout, work):
    if name == "qt":
        return fronts.QtFront(args.qt, work, layout.size)
    if name == "wine":
        return fronts.WineFront(args.exe, work, layout.size)
    return fronts.PageFront(args.site, os.path.join(root, "web/serve.py"), args.puppeteer, work, layout.size)


def play_one(name, args):
    """Plays one front end into the five states; its pictures and what it saw go to OUT/NAME."""
    layout = picture.Layout(args.facts)
    balls = picture.Balls(os.path.join(root, "pictures"))
    out = os.path.join(args.out, name)
    os.makedirs(out, exist_ok=True)
    report = {"error": None}
    with tempfile.TemporaryDirectory(prefix=f"compare-{name}-") as work:
        # Qt, D-Bus and the browser keep their sockets, settings, caches and menus (Chromium's
        # crash reports, Wine's menu entries) here, wherever this is run from: not in the player's home.
        os.environ.update(scratch_home(work))
        front = make_front(name, args, layout, work)
        play = Play(front, layout, balls)
        try:
            front.start()
            play.run()
            if name == "page":
                report["page_errors"] = front.page_errors()
        except Failure as failure:
            report["error"] = str(failure)
            if play.clicks:
                report["error"] += "; the last clicks (ball, from, to, row): " + " ".join(map(str, play.clicks[-6:]))
            try:  # the whole screen as it was, for a person to look at
                front.whole_screen().save(os.path.join(out, "screen-at-failure.png"))
            except Exception:
                pass
        except Exception:
            report["error"] = f"{NAMES[name]}: {traceback.format_exc()}"
        finally:
            front.stop()
            for log in ("game.log", "bridge.log", "serve.log"):
                if os.path.exists(os.path.join(work, log)):
                    with open(os.path.join(work, log), errors="replace") as src, \
                         open(os.path.join(out, log), "w") as dst:
                        dst.write(src.read())
    for state, shots in play.states.items():
        for kind, image in shots.items():
            if image is not None:
                image.save(os.path.join(out, f"{state}-{kind}.png"))
    if play.broken_example:
        play.broken_example[1].save(os.path.join(out, "half-drawn.png"))
        report["broken_ball"] = play.broken_example[0]
    report["frames"] = play.frames
    report["box_controls"] = play.box_controls
    report["tops"] = sorted(play.tops)
    with open(os.path.join(out, "report.json"), "w") as f:
        json.dump(report, f)


# ---- the comparison


class Verdict:
    def __init__(self):
        self.failures = {}  # state: [lines]

    def fail(self, state, region, text):
        self.failures.setdefault(state, []).append(f"{region}: {text}" if region else text)


def odd_one(values, bound):
    """The front ends whose value lies further from the others' than bound(a, b) allows between two
    front ends (all of them when no two agree); none when all agree."""
    names = list(values)
    if len(names) < 2:
        return []
    def near(a, b):
        return abs(values[a] - values[b]) <= bound(a, b)
    if all(near(a, b) for a in names for b in names):
        return []
    # The closest two that agree stand; the others differ.
    pairs = sorted((abs(values[a] - values[b]), a, b) for i, a in enumerate(names) for b in names[i + 1:]
                   if near(a, b))
    if not pairs:
        return names
    odd = [n for n in names if n not in pairs[0][1:]]
    # Wine within its bound of two that disagree tells neither of them right.
    witnesses = [n for n in names if all(near(n, m) for m in names)]
    if witnesses and len(names) > 2:
        return [n for n in names if n not in witnesses]
    return odd


def differs(odd, values):
    if len(odd) == len(values):
        return "no two agree" if len(values) > 2 else "they differ"
    return f"{' and '.join(NAMES[n] for n in odd)} {'differs' if len(odd) == 1 else 'differ'}"


def said(values):
    return ", ".join(f"{NAMES[n]} {v}" for n, v in values.items())


def compare_lines(verdict, state, region, lines, bound, why, wine_only=True, pitch_bound=0, drift_every=80):
    """Texts compared by where their ink lies: the number of lines, each line's top, its left and
    right ends; within bound pixels, for the reason given, where Wine is one of the two (Qt and
    Chromium set the same face with the same FreeType: their ink lies on the same pixels), or
    between any two unless wine_only."""
    counts = {n: len(l) for n, l in lines.items()}
    if len(set(counts.values())) > 1:
        verdict.fail(state, region, f"{said(counts)} lines of ink")
        return
    for i in range(max(counts.values(), default=0)):
        for what, index in (("top", 0), ("left end", 2), ("right end", 3)):
            values = {n: l[i][index] for n, l in lines.items()}
            # Wine's GDI rounds each glyph's advance to whole pixels: along a line its end may
            # drift a pixel further every 80 px.
            width = max(l[i][3] - l[i][2] for l in lines.values())
            allowed = bound + (width // drift_every if what == "right end" else 0)
            odd = odd_one(values, lambda a, b: allowed if not wine_only or "wine" in (a, b) else 0)
            if odd:
                verdict.fail(state, region, f"line {i + 1}'s {what} at {said(values)} "
                             f"(bound {allowed} px{' beside Wine' if wine_only else ''}: {why}); "
                             f"{differs(odd, values)}")
    pitches = {n: tuple(b[0] - a[0] for a, b in zip(l, l[1:])) for n, l in lines.items()}
    spread = max((max(p) - min(p) for p in zip(*pitches.values())), default=0)
    if any(pitches.values()) and spread > pitch_bound:
        shown = {n: "/".join(map(str, p)) for n, p in pitches.items()}
        verdict.fail(state, region, f"line pitch {said(shown)} px")


RING = 3  # the width of the band around a button where nothing may be drawn


def around(rect, margin):
    left, top, width, height = rect
    return (left - margin, top - margin, width + 2 * margin, height + 2 * margin)


def compare_state(verdict, state, shots, layout, balls):
    clients = {n: s["client"] for n, s in shots.items()}
    parts = layout.parts
    bgs = {n: picture.background(c, layout) for n, c in clients.items()}

    # The balls: each drawn whole, pixel for pixel the stored picture over the window's colour, at a
    # place the rules allow; at rest and at the verdict every front end shows them at the same place.
    places = {}
    for n, client in clients.items():
        from_row = parts["INSTRUCTIONS_LABEL"][1] + parts["INSTRUCTIONS_LABEL"][3] if state == "rest" else 0
        places[n] = [picture.ball_place(client, layout, balls, b, bgs[n], from_row) for b in range(1, 10)]
    for b in range(1, 10):
        laid = layout.balls[b - 1][1]
        seen = {n: p[b - 1] for n, p in places.items()}
        for n, (kind, top) in seen.items():
            if kind != "whole":
                verdict.fail(state, f"ball {b}", f"{NAMES[n]} shows it {'nowhere' if kind == 'absent' else 'broken'}"
                             f"{'' if top is None else f' from row {top}'}, not whole as stored")
        tops = {n: t for n, (k, t) in seen.items() if k == "whole"}
        moving = b == 1 and state in ("clicked", "verdict") or state == "warning" and b in WARNING_BALLS
        step = layout.steps[b - 1]
        for n, t in tops.items():
            if (laid - t) % step if moving else t != laid:
                rule = f"{laid} and a whole number of {step} px steps" if moving else f"its place at rest, {laid}"
                verdict.fail(state, f"ball {b}", f"{NAMES[n]} shows it at top {t}, a place the rules never give it "
                             f"({rule})")
        if state in ("clicked", "warning") and moving:
            continue  # seen at whatever tick each front end had reached
        if len(set(tops.values())) > 1:
            verdict.fail(state, f"ball {b}", f"its top at {said(tops)}")

    # The floor bar: the same pure red at its place in every front end.
    for n, client in clients.items():
        if not picture.is_floor_bar(client, layout):
            verdict.fail(state, "floor bar", f"{NAMES[n]} does not show it pure red at {layout.floor} and nowhere beside")

    # The window's own colour may differ by platform (each keeps its button-face colour), but it is
    # flat: nothing is drawn outside the parts.
    for n, client in clients.items():
        rects = [parts[p] for p in ("COUNT_LABEL", "INSTRUCTIONS_LABEL")]
        rects += [around(parts[p], RING) for p in ("START_BUTTON", "END_BUTTON")]
        rects += [(l, t if k == "whole" else 0, w, h if k == "whole" else layout.floor[1])
                  for (l, _, w, h), (k, t) in zip(layout.balls, places[n])]
        rects.append(layout.floor)
        stray = picture.flat_outside(client, rects, bgs[n])
        if stray:
            verdict.fail(state, "background", f"{NAMES[n]} has a pixel of another colour than its window's "
                         f"{bgs[n]} at {stray}, outside every part")

    # The texts, by where their ink lies. The ends may lie a pixel apart where a platform smooths
    # the same glyphs differently (Wine's own rasteriser, Qt's and Chromium's FreeType); the lines'
    # tops and bottoms, and the line pitch, come from the layout and the face and must agree.
    # Balls pass where the instructions were: they are left out of the texts' ink.
    texts = {n: picture.without_balls(c, layout, places[n], bgs[n]) for n, c in clients.items()}
    text_bound, text_why = 1, "Wine anti-aliases the same glyphs with its own rasteriser"
    for region, name in (("the count", "COUNT_LABEL"), ("the instructions", "INSTRUCTIONS_LABEL")):
        lines = {n: picture.ink_lines(c, parts[name], bgs[n]) for n, c in texts.items()}
        compare_lines(verdict, state, region, lines, text_bound, text_why)

    # The buttons: each platform draws its own button (frame, face, the focused button's own
    # highlight, how it greys a disabled caption), so only the caption inside the frame is
    # compared, by its ink, and whether the button looks enabled. Inside the frame nothing but the
    # caption is drawn, and nothing around the button: no focus rectangle or ring before the
    # keyboard is used.
    inset = 3  # the widest of the three platforms' button frames, with its shadow
    margin = 6  # where the caption lies, well inside any focus rectangle
    caption_bound, caption_why = 2, "each platform centres a caption in its own button frame by its own rule"
    for region, name in (("Start", "START_BUTTON"), ("End", "END_BUTTON")):
        l, t, w, h = parts[name]
        inner = (l + inset, t + inset, w - 2 * inset, h - 2 * inset)
        caption = (l + margin, t + margin, w - 2 * margin, h - 2 * margin)
        lines, looks = {}, {}
        for n, c in clients.items():
            ring = picture.flat_outside(picture.crop(c, around(parts[name], RING)), [(RING, RING, w, h)], bgs[n])
            if ring:
                verdict.fail(state, f"the {region} button", f"{NAMES[n]} draws around the button, outside its "
                             f"place (from {ring[0] + l - RING},{ring[1] + t - RING}): a focus ring?")
            # A caption's ink: darker than the face by half its own contrast, enabled or greyed.
            face = max(picture.crop(c, inner).getcolors(w * h))[1]
            contrast = sum(face) / 3 - picture.darkest(c, caption)
            threshold = max(16, contrast / 2)
            around_caption = [line for line in picture.ink_lines(c, inner, face, threshold)
                              if line[3] - line[2] >= inner[2] * 3 // 4]
            if around_caption:
                verdict.fail(state, f"the {region} button", f"{NAMES[n]} draws lines across the button inside its "
                             f"frame (rows {around_caption[0][0]} to {around_caption[-1][1]}) around its caption: "
                             f"a focus rectangle before the keyboard was used?")
            lines[n] = picture.ink_lines(c, caption, face, threshold)
            looks[n] = "enabled" if picture.darkest(c, caption) < 100 else "disabled"
        if len(set(looks.values())) > 1:
            verdict.fail(state, f"the {region} button", f"looks {said(looks)}")
        compare_lines(verdict, state, f"the {region} button's caption", lines, caption_bound, caption_why,
                      wine_only=False)

    # The box: its own window on the desktop, an element on the page; its frame, title and button
    # are each platform's, its text is the game's, in the game's face: the lines of ink above its
    # button compared by their extents (where the box puts them is the platform's).
    boxes = {n: s.get("box") for n, s in shots.items()}
    if any(b is not None for b in boxes.values()):
        lines = {}
        for n, box in boxes.items():
            if box is None:
                verdict.fail(state, "the box", f"{NAMES[n]} showed none")
                continue
            bg = box.getpixel((2, 2))
            button = picture.first_long_run(box.crop((2, 2, box.width - 2, box.height - 2)), bg)
            if button is None:
                verdict.fail(state, "the box", f"{NAMES[n]}'s box shows no button")
                continue
            text = picture.ink_lines(box, (2, 2, box.width - 4, button), bg)
            lines[n] = [(t - text[0][0], b - text[0][0], 0, r - le) for (t, b, le, r) in text]
        # The box is each platform's own message box, whose label sets its lines and glyphs by its
        # own rules (Qt's and Wine's at the face's whole height, 13 px for IPAPGothic at 12; Wine's
        # box with each glyph's advance rounded, up to half a pixel a 12 px glyph): its text's ends
        # and line pitch may differ by a pixel between any two, its right ends by that drift too.
        compare_lines(verdict, state, "the box's text (tops from its first line, ends as widths)", lines, 1,
                      "each platform's message box sets its own text", wine_only=False, pitch_bound=1,
                      drift_every=24)


def montage(states, out, only=None):
    """The front ends side by side, a row for each state; under each window its box, if any."""
    gap, label = 12, 18
    rows = []
    for state, title in STATES:
        if only and state != only or state not in states:
            continue
        shots = states[state]
        width = sum(max(s["client"].width, s.get("box").width if s.get("box") else 0) for s in shots.values())
        width += gap * (len(shots) + 1)
        height = label + max(s["client"].height + (s["box"].height + gap if s.get("box") else 0)
                             for s in shots.values()) + gap
        row = Image.new("RGB", (width, height), (96, 96, 96))
        draw = ImageDraw.Draw(row)
        x = gap
        for n, s in shots.items():
            draw.text((x, 3), f"{NAMES[n]}: {title}", fill=(255, 255, 255))
            row.paste(s["client"], (x, label))
            if s.get("box"):
                row.paste(s["box"], (x, label + s["client"].height + gap))
            x += max(s["client"].width, s["box"].width if s.get("box") else 0) + gap
        rows.append(row)
    if not rows:
        return None
    sheet = Image.new("RGB", (max(r.width for r in rows), sum(r.height for r in rows)), (96, 96, 96))
    y = 0
    for r in rows:
        sheet.paste(r, (0, y))
        y += r.height
    path = os.path.join(out, f"failed-{only}.png" if only else "montage.png")
    sheet.save(path)
    return path


def main():
    args = arguments()
    sys.path.insert(0, os.path.dirname(__file__))
    if args.front:
        play_one(args.front, args)
        return 0
    started = time.monotonic()
    os.makedirs(args.out, exist_ok=True)
    for old in os.listdir(args.out):
        if old.startswith("failed-") or old == "montage.png":
            os.remove(os.path.join(args.out, old))
    fronts = [n for n in FRONTS if n in args.only.split(",")]
    for n in fronts if not args.again else ():
        shutil.rmtree(os.path.join(args.out, n), ignore_errors=True)
    # Xvfb makes the X socket folder where there is none. Unless a script around this one looked
    # first (and removes it itself), an empty one goes again once every screen here has ended.
    x11_dir = "/tmp/.X11-unix"
    x11_dir_mine = not os.environ.get("PIMBOLO_X11_DIR_WAS_THERE")
    if x11_dir_mine:
        os.environ["PIMBOLO_X11_DIR_WAS_THERE"] = "yes" if os.path.isdir(x11_dir) else "no"
    runs = [subprocess.Popen([sys.executable, "-B", __file__, *sys.argv[1:], "--front", n])
            for n in (fronts if not args.again else ())]
    for run in runs:
        run.wait()
    if x11_dir_mine and os.environ["PIMBOLO_X11_DIR_WAS_THERE"] == "no":
        try:
            os.rmdir(x11_dir)
        except OSError:
            pass  # another program's screen has its socket there
    layout = picture.Layout(args.facts)
    balls = picture.Balls(os.path.join(root, "pictures"))
    verdict = Verdict()
    states = {}
    played = {}
    for n in fronts:
        with open(os.path.join(args.out, n, "report.json")) as f:
            played[n] = json.load(f)
        if played[n]["error"]:
            verdict.fail("play", None, played[n]["error"].strip())
        for state, _ in STATES:
            client = os.path.join(args.out, n, f"{state}-client.png")
            if not os.path.exists(client):
                continue
            box = os.path.join(args.out, n, f"{state}-box.png")
            states.setdefault(state, {})[n] = {
                "client": Image.open(client).convert("RGB"),
                "box": Image.open(box).convert("RGB") if os.path.exists(box) else None}
        # The half-drawn check: every frame read while a ball moved showed it whole or not at all.
        frames = played[n]["frames"]
        if frames["broken"]:
            verdict.fail("frames", NAMES[n], f"{frames['broken']} of {sum(frames.values())} frames read while balls "
                         f"moved showed ball {played[n]['broken_ball']} half drawn "
                         f"(the first: {os.path.join(args.out, n, 'half-drawn.png')})")
        tops = played[n]["tops"]
        wrong = [t for t in tops if (layout.balls[0][1] - t) % layout.steps[0]]
        if wrong:
            verdict.fail("frames", NAMES[n], f"ball 1 seen at tops {wrong}, places the rules never give it")
        # A box has a close button only: it asks for no minimise or maximise, and no window manager
        # lets it be maximised (openbox keeps a minimise button on every dialog all the same, and
        # the play checked that the box comes straight back from it).
        for what, controls in played[n].get("box_controls", {}).items():
            if controls["asks"]:
                verdict.fail("box", NAMES[n], f"{what} asks the window manager for {', '.join(controls['asks'])}")
            if "maximise" in controls["allowed"]:
                verdict.fail("box", NAMES[n], f"the window manager lets {what} be maximised")
        if played[n].get("page_errors"):
            verdict.fail("play", NAMES[n], f"the page's errors: {played[n]['page_errors']}")
    for state, title in STATES:
        missing = [NAMES[n] for n in fronts if n not in states.get(state, {})]
        if missing:
            verdict.fail(state, "all", f"not reached by {', '.join(missing)}")
        if states.get(state):
            compare_state(verdict, state, states[state], layout, balls)
    print(f"montage of the five states: {montage(states, args.out)}")
    for n in fronts:
        f = played[n]["frames"]
        print(f"{NAMES[n]}: {sum(f.values())} frames read while balls moved: {f['whole']} whole, "
              f"{f['absent']} with the ball hidden, {f['broken']} half drawn")
    agree = 0
    for state, title in (("play", "playing"), ("frames", "the frames while balls move"),
                         ("box", "the desktop boxes' title bar buttons"), *STATES):
        lines = verdict.failures.get(state)
        if not lines:
            if state in dict(STATES):
                agree += 1
                print(f"ok   {title}")
            continue
        print(f"FAIL {title}")
        for line in lines:
            print(f"       {line}")
        if state in states:
            print(f"       side by side: {montage(states, args.out, state)}")
    differ = len(STATES) - agree
    print(f"compare: {agree} states agree, {differ} differ ({time.monotonic() - started:.0f} s)")
    return 0 if not verdict.failures else 1


if __name__ == "__main__":
    sys.exit(main())
