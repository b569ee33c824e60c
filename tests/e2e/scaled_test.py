#!/usr/bin/env python3
# scaled_test.py: the real program on scaled screens, with the real mouse and keyboard. At scale 1.75
# on a 1366x768 screen, as on many laptops, the window and its verdict box open whole on the screen
# (the window used to run off its bottom), and a game is played to its end from the keyboard:
# keypad Enter closes the box, Return on the window after it does nothing, Tab reaches End and
# keypad Enter presses it. At scale 2 a click lands on a ball exactly where it is drawn: on its
# last or first drawn device column it launches the ball, one device pixel beside it it does not.
# Usage: scaled_test.py PATH/TO/pimbolo PATH/TO/facts.json [unittest options]
import unittest

import game
from game import Game, Layout

PROGRAM, FACTS = game.arguments() if __name__ == "__main__" else (None, None)
SCREEN = (1366, 768)


def setUpModule():
    global bench, layout
    game.check_runs_here(PROGRAM)
    layout = Layout(FACTS)
    bench = game.Bench(SCREEN)


def tearDownModule():
    bench.end()


class Scaled(unittest.TestCase):
    def start(self, scale, window_up=None):
        g = Game(PROGRAM, layout, bench.screen, bench.work, scale)
        self.addCleanup(g.end)
        g.window_up = window_up
        return g.start()

    def expect_whole_on_screen(self, wid, what, scale):
        """Waits up to 10 s for the frame of WID to stand whole on the screen."""
        width, height = bench.screen.size
        seen = [None]

        def whole():
            seen[0] = x, y, w, h = bench.screen.frame_of(wid)
            return x >= 0 and y >= 0 and x + w <= width and y + h <= height
        try:
            game.wait_until(whole, f"{what} whole on the screen", 10)
        except game.Failure:
            x, y, w, h = seen[0]
            raise AssertionError(f"{what} runs off the {width}x{height} screen at scale {scale}: {w}x{h} at {x},{y}")

    def test_scale_175_whole_on_screen_and_played_from_the_keyboard(self):
        scale = 1.75
        g = self.start(scale, lambda wid: self.expect_whole_on_screen(wid, "the window", scale))
        screen = bench.screen
        look = g.look()
        g.click_part("START_BUTTON")
        # Running once the window shows it: a click before then finds a game not started.
        g.wait_look_changed(look, "Start changed nothing on the window")
        # Ball 1 at rest takes its click; clicked once, it rises to the top edge, turns back and
        # falls past the floor bar: the verdict comes 86 ticks later, under 9 s, with nothing to aim
        # at a moving ball. The bound is for a busy machine.
        g.click_part("BALL1")
        box = int(g.wait(lambda: screen.viewable("^pimbolo$"), "no verdict box within 60 s of ball 1's click", 60)[0])
        self.expect_whole_on_screen(box, "the verdict box", scale)
        g.key(box, "KP_Enter", "the verdict box")
        g.wait(lambda: not screen.viewable("^pimbolo$"), "keypad Enter left the verdict box open", 10)
        g.key(g.wid, "Return", "the game window")
        # The game takes its keys in order: once the Tab after it shows, Return has been handled.
        for tab in (1, 2):
            look = g.look()
            g.key(g.wid, "Tab", "the game window")
            g.wait_look_changed(look, f"Tab {tab} on the window changed nothing on it")
            self.assertTrue(g.running(), "Return after the verdict box ended the program")
        g.key(g.wid, "KP_Enter", "the game window")
        g.expect_exit_0("Tab, Tab and keypad Enter (End)")

    def test_scale_2_a_click_lands_where_the_ball_is_drawn(self):
        screen = bench.screen
        root = game.Watch(screen, ["root"])
        self.addCleanup(root.close)
        g = self.start(2)
        # Aimed at single device pixels, the clicks need the window's last place. On a scaled screen
        # the game places its window once more when the window manager has framed it (by then it
        # knows the frame): the place read when the window first showed is a device pixel or two
        # off. That second place is the frame's first move after it was mapped.
        frame = root.wait(lambda r: r["what"] == "reparent" and r["window"] == g.wid,
                          "the window manager did not frame the game window")["parent"]
        mapped = root.reports.index(root.wait(lambda r: r["what"] == "map" and r["window"] == frame,
                                              "the window manager did not map the game window"))
        root.wait(lambda r: r["what"] == "configure" and r["window"] == frame,
                  "the game did not place its framed window again", after=mapped + 1)
        g.wait(lambda: screen.geometry(g.wid), "the game window shown in its new place", 10)
        g.origin = origin = screen.geometry(g.wid)[:2]
        look = g.look()
        g.click_part("START_BUTTON")
        # Running once the window shows it (Start greyed, the instructions gone).
        g.wait_look_changed(look, "Start changed nothing on the window at scale 2")
        ball = {n: layout.parts[f"BALL{n}"] for n in range(1, 10)}
        row = (ball[1][1] + ball[1][3] // 2) * 2  # the balls' middle row, in device pixels
        background = g.device_pixel(600, 400)  # below the hidden instructions
        # Ball, the device column aimed at, whether the ball is launched. The clicks that must not
        # launch come first: the game takes them in order, and every ball moves alike from rest, so
        # once the balls launched after them have left their places, a ball they had launched would
        # have too.
        aims = [(4, ball[4][0] * 2 - 1, False),                 # one device pixel left of its first
                (8, (ball[8][0] + ball[8][2]) * 2, False),      # one device pixel right of its last
                (2, (ball[2][0] + ball[2][2]) * 2 - 1, True),   # its last drawn column
                (6, ball[6][0] * 2, True)]                      # its first drawn column
        # One click at a time, each a command of its own: the pointer moved and seen there, then
        # clicked. Sent all at once through the same connection, at four places within a
        # double-click's time, one of the launching clicks has been lost on a busy machine.
        for _, x, _ in aims:
            screen.run(["xdotool", "mousemove", "--sync", str(origin[0] + x), str(origin[1] + row), "click", "1"])
        screen.move(0, 0)
        self.assertEqual(screen.geometry(g.wid)[:2], origin, "scale 2: the window moved while the balls were clicked")

        def left_its_place(n):
            """Whether ball N has left its place: its middle shows the background."""
            return g.device_pixel(layout.middle(f"BALL{n}")[0] * 2, row) == background
        try:
            game.wait_until(lambda: left_its_place(2) and left_its_place(6), "balls 2 and 6 launched", 20)
        except game.Failure:
            pass  # what each ball shows by then is the verdict below
        for n, x, launches in aims:
            self.assertEqual(left_its_place(n), launches,
                             f"scale 2: a click at device column {x} launched ball {n}: {left_its_place(n)}, not {launches}")
        g.click_part("END_BUTTON")
        g.expect_exit_0("End at scale 2")


if __name__ == "__main__":
    unittest.main(verbosity=2)
