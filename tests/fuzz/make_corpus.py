#!/usr/bin/python3
"""make_corpus.py [FOLDER]: writes the fuzzer's stored inputs (tests/fuzz/corpus by default), each a
sequence of events that plays one situation of the game: a whole game to its verdict, the idle-ball
warning, a refused timer, a box over a press, keys held down, many fingers, a ball sent above the
top edge... libFuzzer starts from these and mutates them.

An input, as seam_fuzzer.cpp reads it: one byte of settings (bit 0: a button the game presses is
clicked at once rather than after the key's event; bits 1-2: the platform's double-click time, 500,
200, 0 or 1500 ms), then events, each an opcode byte (taken modulo 16) and its parameters; a read
past the end gives 0.
  0 press, 1 release: WHO [ID] WHERE TIME; 2 move: WHO [ID] WHERE TIME HELD
      WHO: button (WHO % 6: left, middle, right, back, forward, other) and kind (WHO / 6 % 3: mouse,
      touch, pen); ID, for a touch or a pen only: its pointer id, 1 + ID % 12.
      WHERE: 3 bytes HOW A B. HOW < 160: ball HOW % 9 + 1 where it is now, at (A - 48) / 2 and
      (B - 48) / 2 pixels from its left and top; HOW < 200: a part of the layout (HOW % 14), at A and
      B 256ths of its width and height; else anywhere in and around the window (whole pixels for
      HOW < 240).
      TIME: T < 150 on by T ms, T < 200 on by (T - 150) * 100 ms, T < 240 back by (T - 200) * 10 ms,
      T < 250 on by (T - 239) * 10^9 ms, else the same time.
      HELD: the buttons the pointer holds now, as bits (left 1, middle 2, right 4).
  3 cancel ID (0 to 12), 4 capture lost
  5 key down K MODS: key K % 5 (Space, Return, keypad Enter, Tab, BackTab), a repeat when K / 5 is
      odd; MODS bits: Shift 1, Control 2, Alt 4, the system key 8.   6 Space let go
  7 tick (while the timer runs), 8 a late tick (whatever the timer), 9 N: up to N % 32 + 1 ticks
  10 the player closes the box (with none open: Game::boxClosed all the same)
  11 R: the system refuses timers from now on (R odd) or gives them again
  12 S: the scale, one of twelve (seam_fuzzer.cpp's kScales)
  13 B: a click on Start (B even) or End (B odd): by the mouse, or (B & 2) the platform's own click
  14 F: the focus moves to the window, Start, End, or (F % 4 == 3) the window is activated
  15 N: a mouse click on ball N % 9 + 1 where it stands, a second after the last event
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

LEFT, MIDDLE, RIGHT, BACK, FORWARD, OTHER = range(6)
MOUSE, TOUCH, PEN = range(3)
SPACE, RETURN, ENTER, TAB, BACKTAB = range(5)
SHIFT, CONTROL, ALT, SYSTEM = 1, 2, 4, 8
WINDOW, START, END, ACTIVATED = range(4)


def settings(click_at_once=True, double_click=0):
    return [int(click_at_once) | double_click << 1]


def at_ball(ball, dx=16, dy=16):
    return [ball - 1, 48 + 2 * dx, 48 + 2 * dy]


def anywhere(x, y):
    """The window's pixel (x, y), -64 to 571 and -64 to 433."""
    return [200, round((x + 64) * 256 / 636), round((y + 64) * 256 / 498)]


def later(ms):
    if ms < 150:
        return [ms]
    return [150 + ms // 100]


def earlier(ms):
    return [200 + ms // 10]


def pointer(op, button, kind, pid, where, time):
    return [op, button + 6 * kind] + ([pid - 1] if kind != MOUSE else []) + where + time


def press(where, button=LEFT, kind=MOUSE, pid=0, time=later(20)):
    return pointer(0, button, kind, pid, where, time)


def release(where, button=LEFT, kind=MOUSE, pid=0, time=later(20)):
    return pointer(1, button, kind, pid, where, time)


def move(where, held, kind=MOUSE, pid=0, time=later(5)):
    return pointer(2, LEFT, kind, pid, where, time) + [held]


def cancel(pid):
    return [3, pid]


def capture_lost():
    return [4]


def key(k, repeat=False, mods=0):
    return [5, k + 5 * int(repeat), mods]


def space_up():
    return [6]


def tick():
    return [7]


def late_tick():
    return [8]


def ticks(n):
    events = []
    while n > 0:
        events += [9, min(n, 32) - 1]
        n -= 32
    return events


def close_box():
    return [10]


def refuse(on=True):
    return [11, int(on)]


def scale(index):
    return [12, index]


def click_button(which, own=False):
    return [13, (1 if which == END else 0) | (2 if own else 0)]


def focus(to):
    return [14, to]


def click_ball(ball):
    return [15, ball - 1]


def clicks(balls):
    return [b for ball in balls for b in click_ball(ball)]


START_GAME = click_button(START)
# Ball 1 twice: back to falling, launched; three ticks take it past the fall limit.
FALL = clicks([1, 1]) + ticks(4)
# Ball 1 sent up, 41 ticks: it is just above the top edge, at -7.
TO_THE_TOP = clicks([1]) + ticks(41)


def climb(ticks_between=1, times=4):
    """Ball 1 clicked on its lowest pixels at every tick while above the top edge: it climbs on."""
    events = []
    for _ in range(times):
        events += press(at_ball(1, 16, 31), time=later(700)) + release(at_ball(1, 16, 31)) + ticks(ticks_between)
    return events


def fingers_then_climb():
    """Ball 1 brought to the highest top it shows at (-28), ten fingers down on it (as many presses
    as the game holds), then one let go before every tick, wherever the ball is now: the highest a
    ball can go, -98."""
    events = TO_THE_TOP + climb(times=3)
    for pid in range(1, 11):
        events += press(at_ball(1, 16, 31), kind=TOUCH, pid=pid, time=later(700))
    for pid in range(1, 11):
        events += release(at_ball(1), kind=TOUCH, pid=pid) + tick()
    return events + ticks(3)


INPUTS = {
    "game-to-its-verdict": START_GAME + FALL + close_box() + START_GAME,
    "verdict-closed-by-keys": START_GAME + FALL + key(TAB) + key(SPACE) + space_up() + key(RETURN) + key(RETURN),
    "idle-ball-warning": START_GAME + clicks([1, 2, 3, 4, 5, 6, 7] * 3) + tick() + close_box() + ticks(2),
    "warning-then-verdict": START_GAME + clicks([1, 1]) + ticks(3) + clicks([2, 3, 4, 5, 6, 7, 8] * 3)
    + tick() + close_box() + close_box() + START_GAME,
    "exactly-twenty-clicks": START_GAME + clicks([1, 2, 3, 4, 5] * 4) + ticks(3),
    "refused-at-start": refuse() + START_GAME + close_box() + refuse(False) + START_GAME + ticks(2),
    "refused-at-the-speed-up": START_GAME + clicks([1, 2, 3, 4, 5, 6, 7, 8, 9] * 2 + [1, 2]) + refuse() + tick()
    + close_box() + START_GAME + refuse(False) + START_GAME,
    "refused-under-a-box": START_GAME + FALL + refuse() + close_box() + START_GAME + close_box() + refuse(False)
    + START_GAME,
    "refused-at-forty": START_GAME + clicks(list(range(1, 10)) * 4 + [1, 1, 1, 1]) + tick() + refuse() + tick()
    + late_tick() + close_box(),
    "box-over-a-press": START_GAME + clicks([1, 1]) + ticks(2) + press(at_ball(1)) + tick() + release(at_ball(1))
    + close_box() + release(at_ball(1)) + press(at_ball(2)) + release(at_ball(2)),
    "release-under-the-box": START_GAME + clicks([1, 1]) + ticks(3) + press(at_ball(2)) + tick()
    + close_box() + move(at_ball(2), 0) + START_GAME + press(at_ball(3)) + move(at_ball(3), 0),
    "late-ticks": START_GAME + clicks([1]) + tick() + late_tick() + click_button(END) + late_tick()
    + START_GAME + FALL + late_tick() + late_tick() + close_box() + late_tick(),
    "tab-held-down": key(TAB) + key(TAB, True) + key(TAB, True) + key(BACKTAB, True) + START_GAME
    + key(TAB, True) + key(TAB, True, SHIFT) + key(TAB, mods=CONTROL) + key(RETURN, True),
    "space-held-on-start": key(SPACE) + key(SPACE, True) + key(SPACE, True) + space_up() + clicks([1]) + ticks(2)
    + key(SPACE) + space_up() + key(TAB) + key(SPACE) + space_up(),
    "space-held-as-start-disables": focus(START) + key(SPACE) + key(RETURN) + space_up() + key(SPACE) + space_up(),
    "modifiers": key(RETURN, mods=ALT) + key(RETURN, mods=SHIFT) + key(ENTER, mods=CONTROL) + key(TAB, mods=SYSTEM)
    + key(SPACE, mods=SHIFT | CONTROL) + space_up() + key(ENTER) + key(TAB, mods=SHIFT) + key(ENTER),
    "return-on-end": key(TAB) + key(TAB) + key(RETURN) + START_GAME + key(BACKTAB) + key(ENTER),
    "end-then-a-fresh-window": START_GAME + clicks([1, 2]) + tick() + click_button(END) + START_GAME + FALL
    + click_button(END, own=True) + key(RETURN),
    "back-and-forward-between-presses": START_GAME + press(at_ball(1), time=later(1000)) + release(at_ball(1))
    + press(at_ball(1), BACK) + release(at_ball(1), BACK) + press(at_ball(1), FORWARD) + release(at_ball(1), FORWARD)
    + press(at_ball(1), OTHER) + press(at_ball(1)) + release(at_ball(1)) + tick(),
    "double-click-on-a-ball": START_GAME + press(at_ball(4), time=later(1000)) + release(at_ball(4))
    + press(at_ball(4, 17, 17), time=later(100)) + release(at_ball(4)) + press(at_ball(4)) + release(at_ball(4))
    + tick(),
    "time-going-back": START_GAME + press(at_ball(5), time=later(1000)) + release(at_ball(5))
    + press(at_ball(5), time=earlier(50)) + release(at_ball(5), time=earlier(390)) + press(at_ball(5), time=[249])
    + release(at_ball(5), time=[255]) + tick(),
    "middle-and-right-in-moves": START_GAME + press(at_ball(6)) + move(at_ball(6), 1 | 2) + move(at_ball(6), 1 | 2 | 4)
    + move(at_ball(6), 4) + move(at_ball(6), 0) + press(at_ball(6), RIGHT) + release(at_ball(6), MIDDLE) + tick(),
    "fingers-and-pens": START_GAME + press(at_ball(1), kind=TOUCH, pid=1) + press(at_ball(2), kind=TOUCH, pid=2)
    + release(at_ball(1), kind=TOUCH, pid=1) + press(at_ball(3), kind=PEN, pid=3) + cancel(2)
    + release(at_ball(2), kind=TOUCH, pid=2) + release(at_ball(3), kind=PEN, pid=3) + tick(),
    "more-fingers-than-slots": START_GAME + [b for pid in range(1, 13) for b in press(at_ball(pid % 9 + 1), kind=TOUCH,
                                                                                       pid=pid, time=later(600))]
    + [b for pid in range(12, 0, -1) for b in release(at_ball(pid % 9 + 1), kind=TOUCH, pid=pid)] + tick(),
    "ten-fingers-and-the-mouse-passing": START_GAME + [b for pid in range(1, 11)
                                                       for b in press(at_ball(pid % 9 + 1), kind=TOUCH, pid=pid,
                                                                      time=later(700))]
    + move(anywhere(450, 300), 0) + release(at_ball(2), kind=TOUCH, pid=10) + release(at_ball(1), kind=TOUCH, pid=9)
    + tick(),
    "capture-lost-in-a-press": START_GAME + press(at_ball(7)) + capture_lost() + release(at_ball(7))
    + press(at_ball(7), time=later(200)) + release(at_ball(7)) + tick(),
    "scales": START_GAME + scale(1) + clicks([1]) + scale(7) + press(at_ball(2, 0, 0)) + release(at_ball(2, 31, 31))
    + scale(10) + press(at_ball(3, -1, -1)) + release(at_ball(3)) + scale(3) + tick() + scale(0),
    "around-the-window": START_GAME + press(anywhere(-10, 300)) + release(anywhere(20, 300))
    + press(anywhere(500, 360)) + release(anywhere(600, 400)) + press(anywhere(30, 290)) + move(anywhere(-30, -30), 1)
    + release(anywhere(30, 290)) + tick(),
    "the-lowest-a-ball-goes": START_GAME + clicks([3, 3]) + ticks(6) + close_box(),
    "above-the-top-edge": START_GAME + TO_THE_TOP + climb(times=4) + ticks(4),
    "the-highest-a-ball-goes": START_GAME + fingers_then_climb(),
    "box-closed-with-none-open": close_box() + close_box() + START_GAME + close_box() + FALL + close_box()
    + close_box() + START_GAME,
    "own-clicks-under-the-box": START_GAME + FALL + click_button(START, own=True) + click_button(END, own=True)
    + key(TAB) + close_box() + click_button(START, own=True) + click_button(START, own=True),
    "focus-and-activation": focus(END) + START_GAME + focus(START) + focus(ACTIVATED) + key(TAB) + FALL
    + focus(ACTIVATED) + focus(END) + close_box() + focus(ACTIVATED) + key(RETURN),
    "speed-up-to-sixty": START_GAME + clicks(list(range(1, 10)) * 3) + tick() + clicks(list(range(1, 10)) * 2)
    + ticks(3),
}
SETTINGS = {
    "keys-click-after-their-event": settings(click_at_once=False),
    "short-double-click-time": settings(double_click=1),
    "no-double-click-time": settings(double_click=2),
    "long-double-click-time": settings(double_click=3),
}
VARIANTS = {
    "keys-click-after-their-event": "return-on-end",
    "short-double-click-time": "double-click-on-a-ball",
    "no-double-click-time": "double-click-on-a-ball",
    "long-double-click-time": "time-going-back",
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus")
    os.makedirs(folder, exist_ok=True)
    written = {name: settings() + events for name, events in INPUTS.items()}
    written.update({name: SETTINGS[name] + INPUTS[base] for name, base in VARIANTS.items()})
    for name, data in written.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bytes(b & 0xFF for b in data))
    print(f"{len(written)} inputs in {folder}")


if __name__ == "__main__":
    main()
