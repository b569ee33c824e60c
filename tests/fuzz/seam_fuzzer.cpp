// seam_fuzzer.cpp: the game played by a fuzzer through the one seam every front end uses. The bytes
// become a platform's events in any order: pointer presses, moves, releases, cancels and lost
// captures; keys with modifiers and repeats; ticks, late ticks among them; boxes closed; a timer
// the system refuses; scale changes; clicks on Start and End; focus moves. A headless front end
// plays them on pimbolo::Game as a desktop would deliver them, and after every event the game must
// still hold what a player relies on:
//   - every ball's top lies within the range the rules can reach (kLowestTop to kHighestTop);
//   - the front end was told every ball's place (its drawn tops are the game's);
//   - the count never falls during a game: only Start brings it back, to 0;
//   - the timer runs exactly while a game runs (Start disabled) and no box is open;
//   - at most one box is open, and the game and its front end agree on whether one is;
//   - the focus is never on a disabled button;
//   - a late tick (the timer off, or a box open) and a box closed with none open change nothing.
// A broken one is reported on the error output and stops the run (a crash for libFuzzer). The input
// format is told in make_corpus.py beside this file, which writes the stored inputs in it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hand_timer.h"
#include "pimbolo/form1_layout.h"
#include "pimbolo/game.h"
#include "pimbolo/texts.h"
#include "pimbolo/tform1.h"

namespace {

using pimbolo::Focus;
namespace lay = pimbolo::layout;

constexpr int kLargestStep = [] {
    int largest = 0;
    for (const std::int32_t step : pimbolo::kStartSteps) largest = step > largest ? step : largest;
    return largest;
}();
constexpr pimbolo::RectF kClient{0, 0, lay::kForm1.clientWidth, lay::kForm1.clientHeight};
constexpr int kBallHeight = lay::partFor(lay::Role::Ball, 1).place.height;
// The pointer's slots: as many presses as the game holds at once (pointer.h, Pointer::held_).
constexpr int kPointerSlots = 10;

// The greatest top: a ball sinks only in a tick that finds no ball past kFallLimit, so it ends a
// move at most one step past it, and the next tick ends the game before any other move. (Every
// ball starts at kStartTop and moves by its own step, so with these steps 305 is the greatest top
// reached: 300 plus 5.)
constexpr int kHighestTop = pimbolo::kFallLimit + kLargestStep;
// The least top. Without a click a ball turns as soon as it is above kCeiling, so it rises at most
// one step past it. But a ball above the ceiling turns whichever way it goes, so one that the player
// has just turned downward turns upward again and climbs on: each tick in which a ball climbs above
// the ceiling takes a click on it since the tick before. A click is the release of a press that
// went down on the ball, and a press reaches the window only inside it: on a ball that still shows a
// pixel there, at a top of 1 - kBallHeight or more (-kBallHeight at a scale whose rounding draws
// the ball one device pixel taller). The release may come later, anywhere (a pointer that holds a
// button keeps it), but the game holds no more than kPointerSlots presses at once. So from the last
// top it shows at, a ball climbs for at most kPointerSlots ticks. (With these steps -98 is the least
// top reached: a 7-pixel ball at -28, its lowest pixels showing, climbing ten steps.)
constexpr int kLowestTop = pimbolo::kCeiling - kBallHeight - kLargestStep * kPointerSlots;

[[noreturn]] void broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "\nINVARIANT BROKEN: %s: %s\n", what, detail.c_str());
    std::fflush(stderr);
    __builtin_trap();
}

bool tracing() {
    static const bool on = std::getenv("PIMBOLO_FUZZ_TRACE") != nullptr;
    return on;
}
// Each event played and what it left, on the error output, when PIMBOLO_FUZZ_TRACE is set.
#define trace(...)                             \
    do {                                       \
        if (tracing()) {                       \
            std::fprintf(stderr, __VA_ARGS__); \
            std::fputc('\n', stderr);          \
        }                                      \
    } while (false)

// What the inputs played reached, printed at the end of a run when PIMBOLO_FUZZ_STATS is set: how
// far the balls went either way, the highest count, and how many boxes of each kind opened.
struct Reached {
    int leastTop = pimbolo::kStartTop, greatestTop = pimbolo::kStartTop;
    std::int32_t greatestCount = 0;
    long warnings = 0, verdicts = 0, errors = 0, fresh = 0, speedUps = 0;
};
Reached reached;
void printReached() {
    std::fprintf(stderr,
                 "reached: tops %d to %d (bounds %d to %d), count up to %d, %ld idle-ball warnings, %ld verdicts, "
                 "%ld error boxes, %ld ticks at a faster period, %ld windows closed by End\n",
                 reached.leastTop, reached.greatestTop, kLowestTop, kHighestTop, reached.greatestCount,
                 reached.warnings, reached.verdicts, reached.errors, reached.speedUps, reached.fresh);
}

const char* nameOf(Focus focus) { return focus == Focus::Form ? "window" : focus == Focus::Button1 ? "Start" : "End"; }

// The bytes, read as the event's parameters; past the end every read is 0.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A desktop's window over the game: its buttons take Space themselves and click when it is let go;
// its modal box takes the keys and the pointer while it is open and closes on Return or keypad
// Enter at once and on Space when let go; a press outside the window goes to another window.
class Window final : public pimbolo::FrontEnd {
public:
    explicit Window(bool clickAtOnce, double doubleClickMs)
        : clickAtOnce_(clickAtOnce), game(*this, timer, doubleClickMs) {
        for (const lay::Part& part : lay::kParts) {
            if (part.role == lay::Role::Ball) drawn[static_cast<std::size_t>(part.ball - 1)] = part.place.top;
        }
        game.FormCreate();
    }

    // The player's events, as the platform delivers them.
    void press(const pimbolo::PointerEvent& e) {
        if (boxOpen || !kClient.contains(e.at)) return;  // the box's, or another window's
        game.pointerPress(e);
    }
    void release(const pimbolo::PointerEvent& e) {
        if (!boxOpen) game.pointerRelease(e);
    }
    void move(const pimbolo::PointerEvent& e, unsigned held) {
        if (!boxOpen) game.pointerMove(e, held);
    }
    void keyDown(pimbolo::KeyPress press) {
        if (boxOpen) {
            if (press.key == pimbolo::Key::Space && !press.repeat) boxSpaceDown_ = true;
            if (press.key == pimbolo::Key::Return || press.key == pimbolo::Key::KeypadEnter) closeBox();
            return;
        }
        const bool taken = game.key(press);
        if (!taken && press.key == pimbolo::Key::Space && !press.repeat && focus != Focus::Form && enabled(focus)) {
            spaceDownOn_ = focus;
        }
    }
    void spaceUp() {
        if (boxOpen) {
            if (boxSpaceDown_) closeBox();
            return;
        }
        // A button disabled while Space held it down lets it go without a click.
        const std::optional<Focus> on = spaceDownOn_;
        spaceDownOn_.reset();
        if (on && *on == focus && enabled(*on)) clickOn(*on);
    }
    // A mouse click on a button: the button takes the focus, then clicks; a disabled button or one
    // under the box takes none.
    void mouseClickOn(Focus button) {
        if (boxOpen || !enabled(button)) return;
        focus = button;
        game.focusOn(button);
        clickOn(button);
    }
    // The platform's own click on a button, whatever its state (an activation on its way).
    void clickOn(Focus button) {
        if (button == Focus::Button1) startClicked = true;
        game.buttonClicked(button);
    }
    // The player closes the box with its button, as the box reports it.
    void closeBox() {
        if (!boxOpen) return;
        boxOpen = false;
        focus = behindBox_;
        game.boxClosed();
    }
    // The window's focus moved by the platform (a click on a part, the window activated); the box
    // keeps it while it is open.
    void platformFocusTo(Focus to) {
        if (boxOpen) return;
        focus = to;
        game.focusOn(to);
    }
    // The window activated: the platform gives back the focus the game holds.
    void activated() {
        if (boxOpen) return;
        focus = game.focus();
    }
    // What the game asked to be clicked once the event that asked is done.
    void deliverClicks() {
        while (!clicks_.empty()) {
            const Focus button = clicks_.front();
            clicks_.erase(clicks_.begin());
            if (closed) return;
            clickOn(button);
        }
    }

    bool enabled(Focus part) const { return part == Focus::Button1 ? start : part == Focus::Button2 ? end : true; }

    // What the game asks of the window.
    void drawBall(int ball, int top) override {
        if (ball < 1 || ball > pimbolo::kBallCount) broken("ball drawn", "no ball " + std::to_string(ball));
        drawn[static_cast<std::size_t>(ball - 1)] = top;
    }
    void showLabelText(pimbolo::Label, std::string_view) override {}
    void hideLabel2() override {}
    void enableButton(Focus button, bool on) override {
        if (button == Focus::Form) broken("enableButton", "the window is no button");
        if (!on && focus == button)
            broken("focus on a disabled button", std::string(nameOf(button)) + " disabled with the focus on it");
        (button == Focus::Button1 ? start : end) = on;
    }
    Focus platformFocus() const override { return focus; }
    void giveFocus(Focus to, pimbolo::FocusCause) override {
        if (boxOpen) {
            behindBox_ = to;  // the box has the focus; the window's part has it once it closes
            return;
        }
        focus = to;
    }
    void clickButton(Focus button) override {
        if (clickAtOnce_) {
            clickOn(button);
        } else {
            clicks_.push_back(button);
        }
    }
    void showBox(pimbolo::BoxKind kind, std::string_view text) override {
        if (boxOpen) broken("a second box", "showBox(" + std::string(text) + ") while a box is open");
        trace("  box %s: %.*s", kind == pimbolo::BoxKind::Error ? "error" : "message", int(text.size()), text.data());
        ++boxes;
        if (kind == pimbolo::BoxKind::Error) {
            ++reached.errors;
        } else if (text == pimbolo::kIdleBallWarning) {
            ++reached.warnings;
        } else {
            ++reached.verdicts;
        }
        boxOpen = true;
        boxSpaceDown_ = false;
        spaceDownOn_.reset();
        behindBox_ = focus;
        focus = Focus::Form;  // the box's button has it
    }
    void closeWindow() override { closed = true; }

    HandTimer timer;
    std::array<int, pimbolo::kBallCount> drawn{};
    Focus focus = Focus::Button1;
    bool start = true, end = true, boxOpen = false, closed = false;
    bool startClicked = false;  // Start reached the game during the event now played
    int boxes = 0;

private:
    bool clickAtOnce_;
    bool boxSpaceDown_ = false;
    std::optional<Focus> spaceDownOn_;
    Focus behindBox_ = Focus::Form;
    std::vector<Focus> clicks_;

public:
    pimbolo::Game game;
};

// One fuzz input: the window, the game's facts seen so far, and the event clock.
class Player {
public:
    explicit Player(Bytes& bytes) : bytes_(bytes) {
        const std::uint8_t how = bytes_.next();
        clickAtOnce_ = (how & 1) != 0;
        static constexpr double kDoubleClickTimes[] = {pimbolo::kDoubleClickMs, 200, 0, 1500};
        doubleClickMs_ = kDoubleClickTimes[(how >> 1) & 3];
        fresh();
    }

    void play() {
        while (bytes_.more()) {
            step();
            window_->deliverClicks();
            check();
            if (window_->closed) {
                trace("  the window closed: a fresh one");
                ++reached.fresh;
                fresh();
            }
        }
    }

private:
    void fresh() {
        window_ = std::make_unique<Window>(clickAtOnce_, doubleClickMs_);
        count_ = 0;
        check();
    }

    double time() {
        const std::uint8_t t = bytes_.next();
        if (t < 150) {
            now_ += t;  // on
        } else if (t < 200) {
            now_ += (t - 150) * 100.0;  // a jump
        } else if (t < 240) {
            now_ -= (t - 200) * 10.0;  // back: another clock's event, or the clock set back
        } else if (t < 250) {
            now_ += 1e9 * (t - 239);  // far on
        }  // else the same time again
        return now_;
    }
    pimbolo::PointF point() {
        const std::uint8_t how = bytes_.next();
        const std::uint8_t a = bytes_.next();
        const std::uint8_t b = bytes_.next();
        if (how < 160) {
            // On or beside a ball where it is now.
            const int ball = how % pimbolo::kBallCount + 1;
            const lay::Rect place = lay::partFor(lay::Role::Ball, ball).place;
            return {place.left + (a - 48) / 2.0, window_->game.ballTop(ball) + (b - 48) / 2.0};
        }
        if (how < 200) {
            // On a part of the window.
            const lay::Part& part = lay::kParts[how % lay::kParts.size()];
            return {part.place.left + a * part.place.width / 256.0, part.place.top + b * part.place.height / 256.0};
        }
        // Anywhere in and around the window, on whole pixels or between them.
        const double x = -64 + a * (kClient.width + 128) / 256.0;
        const double y = -64 + b * (kClient.height + 128) / 256.0;
        return how < 240 ? pimbolo::PointF{double(int(x)), double(int(y))} : pimbolo::PointF{x, y};
    }
    pimbolo::PointerEvent pointerEvent() {
        const std::uint8_t who = bytes_.next();
        pimbolo::PointerEvent e;
        e.button = static_cast<pimbolo::MouseButton>(who % 6);
        e.kind = static_cast<pimbolo::PointerKind>((who / 6) % 3);
        // The mouse has one id; fingers and pens have several, more than the game has slots for.
        e.pointer = e.kind == pimbolo::PointerKind::Mouse ? 0 : 1 + bytes_.next() % 12;
        e.at = point();
        e.timeMs = time();
        return e;
    }

    void step() {
        Window& w = *window_;
        w.startClicked = false;
        const std::uint8_t op = bytes_.next() % 16;
        switch (op) {
        case 0: {
            const auto e = pointerEvent();
            trace("press button %d kind %d id %d at %g,%g t %g", int(e.button), int(e.kind), e.pointer, e.at.x, e.at.y,
                  e.timeMs);
            w.press(e);
            break;
        }
        case 1: {
            const auto e = pointerEvent();
            trace("release button %d kind %d id %d at %g,%g t %g", int(e.button), int(e.kind), e.pointer, e.at.x,
                  e.at.y, e.timeMs);
            w.release(e);
            break;
        }
        case 2: {
            const auto e = pointerEvent();
            const unsigned held = bytes_.next();
            trace("move kind %d id %d at %g,%g t %g holding %u", int(e.kind), e.pointer, e.at.x, e.at.y, e.timeMs,
                  held);
            w.move(e, held);
            break;
        }
        case 3: {
            const int id = bytes_.next() % 13;
            trace("cancel %d", id);
            if (!w.boxOpen) w.game.pointerCancel(id);
            break;
        }
        case 4:
            trace("capture lost");
            w.game.captureLost();
            break;
        case 5: {
            const std::uint8_t k = bytes_.next();
            const std::uint8_t m = bytes_.next();
            const pimbolo::KeyPress press{static_cast<pimbolo::Key>(k % 5),
                                          (k / 5) % 2 != 0,
                                          {(m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0}};
            trace("key %d%s modifiers %d", int(press.key), press.repeat ? " repeat" : "", m & 15);
            w.keyDown(press);
            break;
        }
        case 6:
            trace("space up");
            w.spaceUp();
            break;
        case 7:
            trace("tick%s", w.timer.running() ? "" : " (none: the timer is off)");
            w.timer.tick();
            break;
        case 8: {
            trace("late tick (running %d, box %d)", int(w.timer.running()), int(w.boxOpen));
            // One that comes after the timer stopped, or under the box, is no tick.
            const bool noTick = !w.timer.running() || w.boxOpen;
            const Seen before = seen();
            w.timer.elapsed();
            if (noTick && seen() != before)
                broken("a late tick", "a tick with the timer off or under a box changed the game");
            break;
        }
        case 9: {
            const int n = 1 + bytes_.next() % 32;
            trace("%d ticks", n);
            for (int i = 0; i < n && w.timer.tick(); ++i) check();
            break;
        }
        case 10:
            trace("box closed by the player%s", w.boxOpen ? "" : " (none open)");
            if (w.boxOpen) {
                w.closeBox();
            } else {
                const Seen before = seen();
                w.game.boxClosed();
                if (seen() != before) broken("a box closed with none open", "it changed the game");
            }
            break;
        case 11:
            w.timer.refuse = (bytes_.next() & 1) != 0;
            trace("the system %s timers", w.timer.refuse ? "refuses" : "gives");
            break;
        case 12: {
            static constexpr double kScales[] = {1, 1.25, 1.5, 2, 0.5, 1.75, 3, 10.5 / 32, 0.75, 2.25, 1.0 / 3, 4};
            const double scale = kScales[bytes_.next() % 12];
            trace("scale %g", scale);
            w.game.setScale(scale);
            break;
        }
        case 13: {
            const std::uint8_t b = bytes_.next();
            const Focus button = (b & 1) != 0 ? Focus::Button2 : Focus::Button1;
            if ((b & 2) != 0) {
                trace("the platform's own click on %s", nameOf(button));
                w.clickOn(button);
            } else {
                trace("mouse click on %s", nameOf(button));
                w.mouseClickOn(button);
            }
            break;
        }
        case 14: {
            const std::uint8_t f = bytes_.next() % 4;
            if (f == 3) {
                trace("window activated (the game's focus %s)", nameOf(w.game.focus()));
                w.activated();
            } else {
                const Focus to = static_cast<Focus>(f);
                trace("focus moved to %s", nameOf(to));
                if (w.enabled(to)) w.platformFocusTo(to);  // a disabled button takes no focus
            }
            break;
        }
        default: {
            // A click on a ball where it stands, a second after the last event.
            const int ball = bytes_.next() % pimbolo::kBallCount + 1;
            const lay::Rect place = lay::partFor(lay::Role::Ball, ball).place;
            const pimbolo::PointF at{place.left + 16.0, w.game.ballTop(ball) + 16.0};
            trace("click on ball %d", ball);
            now_ += 1000;
            w.press({pimbolo::MouseButton::Left, at, now_});
            now_ += 10;
            w.release({pimbolo::MouseButton::Left, at, now_});
            break;
        }
        }
    }

    // What a player can see of the game, and what the game holds for its next events.
    struct Seen {
        std::array<int, pimbolo::kBallCount> tops;
        std::int32_t count;
        std::string label1, label2;
        Focus focus, gameFocus;
        bool focusMark, start, end, boxOpen, timerRuns;
        int period, boxes;
        friend bool operator==(const Seen&, const Seen&) = default;
    };
    Seen seen() const {
        const Window& w = *window_;
        Seen now{{},
                 w.game.rules().ClickCount(),
                 w.game.labelText(pimbolo::Label::Label1),
                 w.game.labelText(pimbolo::Label::Label2),
                 w.focus,
                 w.game.focus(),
                 w.game.focusMarkShown(),
                 w.start,
                 w.end,
                 w.boxOpen,
                 w.timer.running(),
                 w.timer.period(),
                 w.boxes};
        for (int ball = 1; ball <= pimbolo::kBallCount; ++ball)
            now.tops[static_cast<std::size_t>(ball - 1)] = w.game.ballTop(ball);
        return now;
    }

    void check() {
        Window& w = *window_;
        if (w.closed) return;
        const pimbolo::Game& game = w.game;
        for (int ball = 1; ball <= pimbolo::kBallCount; ++ball) {
            const int top = game.ballTop(ball);
            if (top < kLowestTop || top > kHighestTop) {
                broken("a ball out of bounds", "ball " + std::to_string(ball) + " at top " + std::to_string(top) +
                                                   ", outside " + std::to_string(kLowestTop) + " to " +
                                                   std::to_string(kHighestTop));
            }
            if (w.drawn[static_cast<std::size_t>(ball - 1)] != top) {
                broken("a ball not drawn where it is", "ball " + std::to_string(ball) + " at " + std::to_string(top) +
                                                           ", drawn at " +
                                                           std::to_string(w.drawn[static_cast<std::size_t>(ball - 1)]));
            }
        }
        for (int ball = 1; ball <= pimbolo::kBallCount; ++ball) {
            reached.leastTop = std::min(reached.leastTop, game.ballTop(ball));
            reached.greatestTop = std::max(reached.greatestTop, game.ballTop(ball));
        }
        if (w.timer.running() && w.timer.period() != pimbolo::kPeriodAtStart) ++reached.speedUps;
        const std::int32_t count = game.rules().ClickCount();
        reached.greatestCount = std::max(reached.greatestCount, count);
        if (count < count_ && !(w.startClicked && count == 0)) {
            broken("the count fell", std::to_string(count_) + " to " + std::to_string(count) +
                                         (w.startClicked ? " at a Start" : " with no Start"));
        }
        count_ = count;
        if (w.boxOpen != game.boxOpen()) {
            broken("the box", std::string("the window's box ") + (w.boxOpen ? "open" : "closed") + ", the game's " +
                                  (game.boxOpen() ? "open" : "closed"));
        }
        const bool runs = !w.start && !w.boxOpen;
        if (w.timer.running() != runs) {
            broken("the timer", std::string("the timer ") + (w.timer.running() ? "runs" : "is off") + " with Start " +
                                    (w.start ? "enabled" : "disabled") +
                                    (w.boxOpen ? " and a box open" : " and no box"));
        }
        if (w.timer.running() && w.timer.period() != pimbolo::kPeriodAtStart &&
            w.timer.period() != pimbolo::kPeriodFrom20 && w.timer.period() != pimbolo::kPeriodFrom40) {
            broken("the timer", "a period of " + std::to_string(w.timer.period()) + " ms");
        }
        if (!w.enabled(w.focus)) broken("focus on a disabled button", std::string(nameOf(w.focus)) + " has it");
        trace("  count %d, tops %d %d %d %d %d %d %d %d %d, start %d, focus %s, timer %d, box %d", count,
              game.ballTop(1), game.ballTop(2), game.ballTop(3), game.ballTop(4), game.ballTop(5), game.ballTop(6),
              game.ballTop(7), game.ballTop(8), game.ballTop(9), int(w.start), nameOf(w.focus), int(w.timer.running()),
              int(w.boxOpen));
    }

    Bytes& bytes_;
    bool clickAtOnce_ = true;
    double doubleClickMs_ = pimbolo::kDoubleClickMs;
    std::unique_ptr<Window> window_;
    std::int32_t count_ = 0;
    double now_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::getenv("PIMBOLO_FUZZ_STATS") != nullptr) std::atexit(printReached);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    Player player(bytes);
    player.play();
    return 0;
}
