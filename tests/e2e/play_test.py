#!/usr/bin/env python3
# play_test.py: plays the real program on a virtual screen with a window manager, as a player would:
# Start, click a ball, see it rise, End; the close button while idle and while running; and the
# verdict box, centred on the screen, back at once when minimised.
# Usage: play_test.py PATH/TO/pimbolo PATH/TO/facts.json [unittest options]
import re
import unittest

import game
from game import BLUE, Game, Layout, Watch

PROGRAM, FACTS = game.arguments() if __name__ == "__main__" else (None, None)


def setUpModule():
    global bench, layout
    game.check_runs_here(PROGRAM)
    layout = Layout(FACTS)
    bench = game.Bench((1024, 768))


def tearDownModule():
    bench.end()


class Play(unittest.TestCase):
    def setUp(self):
        self.game = Game(PROGRAM, layout, bench.screen, bench.work)
        self.addCleanup(self.game.end)
        self.ball1 = layout.middle("BALL1")

    def ball1_top(self):
        """The topmost row of ball 1's blue in its middle column, in client pixels, or None."""
        g = self.game
        column = bench.screen.grab(g.origin[0] + self.ball1[0], g.origin[1], 1, layout.size[1])
        return next((y for y in range(column.height) if column.getpixel((0, y)) == BLUE), None)

    def start_and_launch_ball1(self):
        """Start, then a click on ball 1 at rest: it rises, two ticks' worth and more. Its top then."""
        g = self.game.start()
        top = self.ball1_top()
        self.assertIsNotNone(top, "ball 1 is not shown")
        self.assertGreaterEqual(top, layout.parts["BALL1"][1], f"ball 1 should rest at {layout.parts['BALL1'][1]}")
        look = g.look()
        g.click_part("START_BUTTON")
        # Running once the window shows it (Start greyed, the instructions gone): a click before
        # then finds the balls at rest in a game not started.
        g.wait_look_changed(look, "Start changed nothing on the window")
        g.click(*self.ball1)
        seen = [None]

        def risen():
            seen[0] = self.ball1_top()
            return seen[0] is not None and seen[0] < top - 14
        try:
            g.wait(risen, "ball 1 rising after its click", 10)
        except game.Failure as failure:
            raise AssertionError(f"{failure}; its blue from {top} to {seen[0]}") from None
        return seen[0]

    def test_end_during_a_game(self):
        self.start_and_launch_ball1()
        self.game.click_part("END_BUTTON")
        self.game.expect_exit_0("End during a game")

    def test_close_button(self):
        # The window manager's own key for its close button (Alt+F4), sent as real keys once the
        # window manager has made the game window the active one and the X server gives it the
        # keyboard: openbox takes the key on the root window and closes the window it has focused.
        # (Sent to a window by xdotool, each key went as real only when that window had the focus at
        # that moment, and otherwise straight to the window, past the window manager.)
        for running in (False, True):
            with self.subTest("while running" if running else "while idle"):
                g = Game(PROGRAM, layout, bench.screen, bench.work).start()
                self.addCleanup(g.end)
                if running:
                    look = g.look()
                    g.click_part("START_BUTTON")
                    # Running once the window shows it (Start greyed, the instructions gone).
                    g.wait_look_changed(look, "Start changed nothing on the window")
                g.key(g.wid, "alt+F4", "the game window")
                g.expect_exit_0(f"the close button while {'running' if running else 'idle'}")

    def test_verdict_box_centred_and_back_from_minimised(self):
        # The verdict box is never seen anywhere but centred on the screen: the window manager maps
        # its frame there first, and never moves it while it is open. What the window manager does
        # is read from the X server's reports on the root window.
        screen, g = bench.screen, self.game
        root = Watch(screen, ["root"])
        self.addCleanup(root.close)
        risen = self.start_and_launch_ball1()
        # Down again, to the verdict within a few ticks: aimed near its leading edge, where it still
        # is when the click arrives. Missed, it rises to the ceiling and falls all the same.
        g.click(self.ball1[0], risen + 6)
        box = int(g.wait(lambda: screen.viewable("^pimbolo$"), "no verdict box appeared", 20)[0])
        frame = root.wait(lambda r: r["what"] == "reparent" and r["window"] == box,
                          "the window manager did not frame the verdict box")["parent"]
        root.wait(lambda r: r["what"] == "map" and r["window"] == frame, "the window manager did not map the verdict box")
        # A mark in the same reports, after the box's first showing: what follows it is the minimising.
        screen.run(["xprop", "-root", "-f", "_PIMBOLO_TEST_MARK", "8s", "-set", "_PIMBOLO_TEST_MARK", "minimise"])
        mark = root.wait(lambda r: r["what"] == "property" and r["atom"] == "_PIMBOLO_TEST_MARK",
                         "the X server did not report the test's mark")
        # Minimised (openbox gives a box a minimise button whatever it asks for, and minimises its
        # game window with it), the box comes straight back, and the game window with it, above it:
        # the window manager sets its state twice, to minimised and back to normal.
        states = Watch(screen, [box])
        self.addCleanup(states.close)
        self.assertIn("window state: Normal", screen.run(["xprop", "-id", str(box), "WM_STATE"]),
                      "the verdict box is not shown")
        screen.run(["xdotool", "windowminimize", str(box)])
        states.wait(lambda r: r["what"] == "property" and r["atom"] == "WM_STATE",
                    "the minimised box did not come back", count=2)
        self.assertIn("window state: Normal", screen.run(["xprop", "-id", str(box), "WM_STATE"]),
                      "the minimised box did not come back")
        for window in (g.wid, box):
            self.assertIsNotNone(screen.geometry(window), f"window {window} is not shown after the box came back")
        stacking = [int(w, 16) for w in re.findall(r"0x[0-9a-f]+",
                                                    screen.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]))]
        self.assertIn(box, stacking)
        self.assertLess(stacking.index(g.wid), stacking.index(box), "the box is not above its game window")
        g.key(box, "Return", "the verdict box")
        # Closed, the box is no longer managed: the window manager destroys its frame.
        root.wait(lambda r: r["what"] == "destroy" and r["window"] == frame, "Return did not close the verdict box")
        shown = root.reports[:root.reports.index(mark)]
        verdict = frame_verdict([r for r in shown if r["window"] == frame], screen.display_size())
        if verdict != "ok":
            self.fail(verdict)
        g.click_part("END_BUTTON")
        g.expect_exit_0("End after the verdict box")


def frame_verdict(reports, screen_size):
    """What the reports on a box's frame say: "ok" when the window manager first mapped it centred on
    the screen and never moved it while it was mapped."""
    place, first, moved = None, None, []
    for report in reports:
        if report["what"] == "configure":
            place = (report["x"], report["y"], report["width"], report["height"])
            if first and place[:2] != first[:2]:
                moved.append("%d,%d" % place[:2])
        elif report["what"] == "map" and not first:
            first = place
        elif report["what"] == "unmap" and first:
            break
    if not first:
        return "the window manager never mapped the box's frame where it had placed it"
    x, y, w, h = first
    twice = (2 * x + w, 2 * y + h)  # twice the centre, in whole pixels
    if any(abs(c - s) > 2 for c, s in zip(twice, screen_size)):
        return (f"the box's frame was first mapped {w}x{h} at {x},{y}, its centre at {twice[0] / 2:.1f},"
                f"{twice[1] / 2:.1f}, not the screen's")
    if moved:
        return f"the box's frame was mapped centred at {x},{y}, then moved to {' '.join(moved)}"
    return "ok"


if __name__ == "__main__":
    unittest.main(verbosity=2)
