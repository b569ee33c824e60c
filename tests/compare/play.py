# play.py: one game played on one front end, through its real mouse and keys, into the five states
# that are compared: at rest, the first tick, ball 1 clicked once, the verdict box and the idle-ball
# warning. Each step waits for what the picture shows (a text drawn, a ball moved, a box opened),
# never for a time. While ball 1 rises and falls to the verdict, every frame read of it must show it
# whole or not at all.
import time

from PIL import ImageChops

import picture
from fixtures import Failure, wait_until

# Balls clicked for the warning: the slower ones; balls 1, 4, 7 and 9 are never clicked.
WARNING_BALLS = (2, 3, 5, 6, 8)
# Clicks on them in all: one more than the rules let pass.
WARNING_CLICKS = 21
# The band the clicked balls are kept in, well away from the floor and from the ceiling, where the
# rules turn a ball themselves; a ball this close to the ceiling is left to them.
BAND = (60, 200)
NEAR_CEILING = 20


def same(a, b):
    return ImageChops.difference(a, b).getbbox() is None


def crop(image, rect):
    left, top, width, height = rect
    return image.crop((left, top, left + width, top + height))


class Play:
    def __init__(self, front, layout, balls):
        self.front, self.layout, self.balls = front, layout, balls
        self.states = {}  # name: {"client": picture, "box": picture or None}
        self.box_controls = {}  # a desktop box's: what it asks for, what the window manager allows
        self.frames = {"whole": 0, "absent": 0, "broken": 0}
        self.broken_example = None
        self.tops = set()  # ball 1's places seen on its way up and down
        self.clicks = []  # the clicks for the warning, as (ball, seen, top, aimed row), for a failure's report

    def steady(self, grab, what, seconds=20, client=True):
        """The picture once two reads in a row show the same, with every ball in it whole: whatever
        was being drawn is drawn."""
        last = [grab()]

        def settled():
            now = grab()
            done = same(now, last[0])
            last[0] = now
            if done and client:
                bg = picture.background(now, self.layout)
                from_row = 0 if "rest" in self.states else self.layout.balls[0][1]
                done = all(picture.ball_place(now, self.layout, self.balls, n, bg, from_row)[0] != "broken"
                           for n in range(1, 10))
            return now if done else None
        return wait_until(settled, f"{self.front.name}: {what} drawn and settled", seconds)

    def place(self, image, n, from_row=0):
        bg = picture.background(image, self.layout)
        kind, top = picture.ball_place(image, self.layout, self.balls, n, bg, from_row)
        self.frames[kind] += 1
        if kind == "broken" and self.broken_example is None:
            self.broken_example = (n, crop(image, (self.layout.balls[n - 1][0], 0, 32, self.layout.floor[1])))
        return kind, top

    def click_part(self, name):
        self.front.click(*self.layout.middle(name))

    def run(self):
        f, lay = self.front, self.layout
        count = lay.parts["COUNT_LABEL"]
        instructions = lay.parts["INSTRUCTIONS_LABEL"]
        below_texts = instructions[1] + instructions[3]

        missing = []

        def at_rest():
            image = f.grab()
            bg = picture.background(image, lay)
            missing[:] = [f"ball {n}" for n in range(1, 10)
                          if picture.ball_place(image, lay, self.balls, n, bg, below_texts) != ("whole", lay.balls[n - 1][1])]
            if not picture.is_floor_bar(image, lay):
                missing.append("the floor bar")
            missing.extend(p for p in ("COUNT_LABEL", "INSTRUCTIONS_LABEL", "START_BUTTON", "END_BUTTON")
                           if not picture.ink_lines(image, lay.parts[p], bg))
            self.last = image
            return image if not missing else None
        try:
            wait_until(at_rest, f"{f.name}: the window at rest, its balls, floor bar and texts drawn", 30)
        except Failure as failure:
            self.states["rest"] = {"client": self.last}
            raise Failure(f"{failure}; {', '.join(missing)} never shown as laid out") from None
        rest = self.steady(f.grab, "the window at rest")
        self.states["rest"] = {"client": rest}

        # Start: the first tick writes the count, and the instructions are gone.
        self.click_part("START_BUTTON")

        def first_tick():
            image = f.grab()
            bg = picture.background(image, lay)
            return (image if not same(crop(image, count), crop(rest, count))
                    and not picture.ink_lines(image, instructions, bg) else None)
        wait_until(first_tick, f"{f.name}: the first tick's count, with the instructions gone after Start")
        tick = self.steady(f.grab, "the first tick")
        self.states["tick"] = {"client": tick}

        # Ball 1, at rest, clicked: it rises, and the next tick counts the click.
        self.click_part("BALL1")
        start_top = lay.balls[0][1]

        def risen():
            image = f.grab()
            kind, top = self.place(image, 1)
            return (image if kind == "whole" and top < start_top
                    and not same(crop(image, count), crop(tick, count)) else None)
        self.states["clicked"] = {"client": wait_until(risen, f"{f.name}: ball 1 rising after its click, counted")}

        # Up to the ceiling and down again, past its place at rest to the floor: every frame read
        # shows the ball whole, at a place it can take.
        def fallen():
            kind, top = self.place(f.grab(), 1)
            if kind == "whole":
                self.tops.add(top)
            return kind == "whole" and top > start_top
        wait_until(fallen, f"{f.name}: ball 1 up and down to the floor", 30, pause=0)
        self.states["verdict"] = self.read_box("the verdict box")

        # A new game, and the idle-ball warning.
        self.click_part("START_BUTTON")

        def restarted():
            image = f.grab()
            return image if same(crop(image, count), crop(tick, count)) else None
        wait_until(restarted, f"{f.name}: the new game's first tick, after Start")
        # One at a time, as a player clicks: each ball seen rising before the next is clicked.
        for n in WARNING_BALLS:
            left, top, width, height = lay.balls[n - 1]
            f.click(left + width // 2, top + height // 2)

            def rising(n=n, top=top):
                kind, now = self.place(f.grab(), n)
                return kind == "whole" and now < top
            wait_until(rising, f"{f.name}: ball {n} rising after its click")

        def high_enough():
            image = f.grab()
            places = [self.place(image, n) for n in WARNING_BALLS]
            return all(kind == "whole" and top <= start_top - 80 for kind, top in places)
        wait_until(high_enough, f"{f.name}: balls {WARNING_BALLS} risen after their clicks", 20)
        # Then each click on the ball that needs it most, the one nearest the edge of the band it
        # is heading for, never one ball twice in a row (that could be a double-click). The last
        # click's tick opens the warning before it moves a ball: that one is seen by its box.
        last = None
        for clicks in range(len(WARNING_BALLS) + 1, WARNING_CLICKS + 1):
            first = f.grab()
            before = {n: self.place(first, n) for n in WARNING_BALLS if n != last}

            def moved():
                then = f.grab()
                places = {}
                for n, (k0, t0) in before.items():
                    k1, t1 = self.place(then, n)
                    if k0 == k1 == "whole" and t0 != t1 and min(t0, t1) >= NEAR_CEILING:
                        places[n] = (t1, t0)
                return places
            places = wait_until(moved, f"{f.name}: one of balls {WARNING_BALLS} seen whole and moving, clear "
                                "of the ceiling", pause=0)
            def room(n):
                top, seen = places[n]
                return BAND[1] - top if top > seen else top - BAND[0]
            last = min(places, key=room)
            self.turn(last, *places[last], wait=clicks < WARNING_CLICKS)
        self.states["warning"] = self.read_box("the idle-ball warning")

        self.click_part("END_BUTTON")
        wait_until(f.ended, f"{f.name}: the program ended by End", 20)
        return self

    def turn(self, n, top, seen, wait=True):
        """Clicks ball n, seen at top just after a tick moved it there from seen, where it will
        still be when the click arrives (it moves on meanwhile: aimed near its leading edge, with
        most of it still to come), and waits until it turns."""
        f, lay = self.front, self.layout
        left, _, width, height = lay.balls[n - 1]

        def whole():
            kind, now = self.place(f.grab(), n)
            return now if kind == "whole" else None
        rising = top < seen
        aim = top + 6 if rising else top + height - 6
        f.click(left + width // 2, aim)
        self.clicks.append((n, seen, top, aim))
        if not wait:
            return
        step = -1 if rising else 1

        def turned():
            now = whole()
            if now is None:
                return None
            if (now - top) * step > height - 6:
                raise Failure(f"{f.name}: the click on ball {n} at row {aim} did not turn it: it went on "
                              f"from {top} to {now}")
            return (now - top) * step < 0
        wait_until(turned, f"{f.name}: ball {n} turned by its click")

    def read_box(self, what):
        """The box once drawn; Enter closes it; then the window behind it, settled."""
        f = self.front
        wait_until(f.box, f"{f.name}: {what} shown", 20)

        # Drawn once its text and its button are there, and nothing changes any more.
        def box_drawn():
            box = f.box()
            if box is None or box.width < 8 or box.height < 8:
                return None
            inside, bg = box.crop((2, 2, box.width - 2, box.height - 2)), box.getpixel((2, 2))
            button = picture.first_long_run(inside, bg)
            return box if button and picture.ink_lines(inside, (0, 0, inside.width, button), bg) else None
        def drawn():
            try:
                return wait_until(box_drawn, f"{f.name}: {what}'s text and button drawn")
            except Failure as failure:
                # Slow or never: which one says where to look.
                started = time.monotonic()
                try:
                    wait_until(box_drawn, "the same, later", 40)
                except Failure:
                    raise Failure(f"{failure}, nor in the 40 s after") from None
                raise Failure(f"{failure}; it was drawn {time.monotonic() - started:.0f} s later") from None
        box = self.steady(drawn, what, client=False)
        if hasattr(f, "box_controls"):
            # A box has a close button only. A window manager that gives it a minimise button all
            # the same (openbox keeps it on every dialog) must not hide it, and the game window with
            # it, out of reach: it comes straight back.
            self.box_controls[what] = f.box_controls()
        if getattr(f, "box_comes_back", False):
            f.minimise_box()
            wait_until(lambda: f.box() and f.window_shown(), f"{f.name}: {what} and the game window back after the "
                       "window manager minimised the box", 20)
        f.key("Enter")
        wait_until(lambda: f.box() is None, f"{f.name}: {what} closed by Enter")
        return {"client": self.steady(f.grab, f"the window after {what}"), "box": box}
