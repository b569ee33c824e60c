// table_platform.h: the game on a platform with no display, for playing the shared rows of the key
// and pointer tables (tests/cases) through the core: a window whose buttons and box behave as a
// desktop's do (a button takes Space itself and clicks when it is let go; the box closes on Return,
// keypad Enter and Escape at once and on Space when let go), with every other key going to the game.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cases.h"
#include "pimbolo/form1_layout.h"
#include "pimbolo/game.h"
#include "pimbolo/tform1.h"

namespace table {

using pimbolo::Focus;

// One key event as the platform delivers it: down (first or repeated) or up.
struct KeyEvent {
    cases::KeyName key;
    bool down;
    bool repeat;
    cases::Modifiers modifiers;
    bool backTabAsTab;  // Shift+Tab reported as Tab with Shift, not as a key of its own
};

// The row's key, as its events: down, each repeat, up.
inline std::vector<KeyEvent> strokeOf(const cases::KeyRow& row, bool backTabAsTab) {
    std::vector<KeyEvent> events{{row.key, true, false, row.modifiers, backTabAsTab}};
    for (int i = 0; i < row.repeats; ++i) events.push_back({row.key, true, true, row.modifiers, backTabAsTab});
    events.push_back({row.key, false, false, row.modifiers, backTabAsTab});
    return events;
}

class Platform final : public pimbolo::FrontEnd {
public:
    Platform() { game.FormCreate(); }

    // One tick of the game's timer, as the platform delivers it, while it runs.
    void tick() {
        if (timer) systemTimer.elapsed();
    }

    // A key event reaching the focused window: the box while it is open, else the game window.
    void deliver(const KeyEvent& event) {
        if (boxOpen) {
            boxKey(event);
        } else {
            windowKey(event);
        }
    }
    void stroke(cases::KeyName key, cases::Modifiers modifiers = {}) {
        for (const KeyEvent& e : strokeOf({cases::State::Idle, key, modifiers, 0, cases::Outcome::Nothing, {}, 0}, false)) {
            deliver(e);
        }
    }

    // A click on a button with the mouse: the button takes the focus, then clicks.
    void clickButtonWithTheMouse(Focus button) {
        focus = button;
        game.focusOn(button);
        game.buttonClicked(button);
    }
    // A press and release at a point in the window, each a second after the last: no double-click.
    void clickAt(cases::Pixel at) {
        game.pointerPress({pimbolo::MouseButton::Left, {double(at.x), double(at.y)}, now += 1000});
        game.pointerRelease({pimbolo::MouseButton::Left, {double(at.x), double(at.y)}, now += 10});
    }
    // Ball 1 sent up and down again; ticks until its fall opens the verdict box.
    void endTheGameByAFall() {
        const auto place = pimbolo::layout::partFor(pimbolo::layout::Role::Ball, 1).place;
        const cases::Pixel centre{place.left + place.width / 2, place.top + place.height / 2};
        clickAt(centre);
        clickAt(centre);
        for (int i = 0; i < 100 && boxes == 0; ++i) tick();
        // The key events that come while the box is open reach it first.
        while (boxOpen && !pending.empty()) {
            const KeyEvent e = pending.front();
            pending.erase(pending.begin());
            deliver(e);
        }
        if (boxOpen) closeBox();  // the test leaves it open: closed now, as the player would
    }

    // The player closes the open box with its OK button.
    void closeTheBox() { closeBox(); }

    // The key events that come while the box is open; those left once it has closed are the
    // window's, for the caller to deliver.
    std::vector<KeyEvent> pending;

    // The platform's timer: `timer` says whether it runs.
    struct Timer final : pimbolo::SystemTimer {
        explicit Timer(bool& running) : running(running) {}
        bool start(int) override { return running = true; }
        void stop() override { running = false; }
        bool& running;
    };
    bool timer = false;
    Timer systemTimer{timer};
    pimbolo::Game game{*this, systemTimer};
    Focus focus = Focus::Button1;
    bool start = true, end = true, closed = false, boxOpen = false, boxClosedByAKey = false;
    int boxes = 0;
    double now = 0;
    std::string label1 = std::string(pimbolo::layout::partFor(pimbolo::layout::Role::CountLabel).caption);  // as shown

private:
    void windowKey(const KeyEvent& e) {
        if (e.key == cases::KeyName::Escape) return;  // no key of the game's, and the window has no use for it
        const pimbolo::Key key = e.key == cases::KeyName::Space    ? pimbolo::Key::Space
                                 : e.key == cases::KeyName::Return ? pimbolo::Key::Return
                                 : e.key == cases::KeyName::Enter  ? pimbolo::Key::KeypadEnter
                                 : e.key == cases::KeyName::Tab || e.backTabAsTab ? pimbolo::Key::Tab
                                                                                  : pimbolo::Key::BackTab;
        const bool shift = e.modifiers.shift || e.key == cases::KeyName::BackTab;
        if (!e.down) {
            // A button the Space went down on clicks when it is let go, on it.
            if (e.key == cases::KeyName::Space && spaceDownOn && *spaceDownOn == focus) {
                spaceDownOn.reset();
                game.buttonClicked(focus);
            }
            return;
        }
        const bool taken =
            game.key({key, e.repeat, {shift, e.modifiers.control, e.modifiers.alt, e.modifiers.system}});
        // A key the game leaves alone is the focused button's: Space pushes it down.
        if (!taken && e.key == cases::KeyName::Space && !e.repeat && focus != Focus::Form &&
            (focus == Focus::Button1 ? start : end)) {
            spaceDownOn = focus;
        }
        if (!taken && (e.key == cases::KeyName::Tab || e.key == cases::KeyName::BackTab)) {
            leftToThePlatform = true;  // its own focus chain would move: the game must take every Tab
        }
    }
    void boxKey(const KeyEvent& e) {
        // The box's one button has the focus: Return, keypad Enter and Escape close it at once,
        // Space when let go; Tab stays on its button.
        const bool closes = e.key == cases::KeyName::Space ? !e.down && boxSpaceDown
                                                           : e.down && e.key != cases::KeyName::Tab &&
                                                                 e.key != cases::KeyName::BackTab;
        if (e.key == cases::KeyName::Space && e.down && !e.repeat) boxSpaceDown = true;
        if (closes) {
            boxClosedByAKey = true;
            closeBox();
        }
    }
    // The platform gives the focus back to the window; the game puts it where it belongs.
    void closeBox() {
        boxOpen = false;
        focus = behindTheBox;
        game.boxClosed();
    }

    // What the game asks of the window.
    void drawBall(int, int) override {}
    void showLabelText(pimbolo::Label label, std::string_view text) override {
        if (label == pimbolo::Label::Label1) label1 = text;
    }
    void hideLabel2() override {}
    void enableButton(Focus button, bool enabled) override {
        (button == Focus::Button1 ? start : end) = enabled;
        if (!enabled && focus == button) focusLeftOnADisabledButton = true;
    }
    Focus platformFocus() const override { return focus; }
    void giveFocus(Focus f, pimbolo::FocusCause) override { focus = f; }
    void clickButton(Focus button) override { game.buttonClicked(button); }
    // Modal: the box has the focus until a key closes it; the events meant for the window after
    // that come once it has closed.
    void showBox(pimbolo::BoxKind, std::string_view) override {
        ++boxes;
        boxOpen = true;
        boxSpaceDown = false;
        behindTheBox = focus;
        focus = Focus::Form;  // the box's button has it
    }
    void closeWindow() override { closed = true; }

    std::optional<Focus> spaceDownOn;
    bool boxSpaceDown = false;
    Focus behindTheBox = Focus::Form;

public:
    bool focusLeftOnADisabledButton = false;
    bool leftToThePlatform = false;
};

}  // namespace table
