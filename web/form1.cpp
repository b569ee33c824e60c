// form1.cpp: binding Form1 to the page's parts and wiring their events to the rules.
#include "form1.h"

#include <string>

#include "page.h"
#include "pimbolo/app_title.h"
#include "pimbolo/dispatch.h"
#include "pimbolo/display_text.h"

namespace lay = pimbolo::layout;
using pimbolo::Focus;

namespace {

// The page's numbers for its labels and buttons.
constexpr int kCountLabel = 1;
constexpr int kInstructionsLabel = 2;

int pageButton(Focus button) { return button == Focus::Button1 ? 1 : 2; }

void setPageText(int label, std::string_view text) {
    const std::string shown = pimbolo::displayLines(text, "\n");
    pimbolo_page_set_text(label, shown.data(), shown.size());
}

// The application title is made from the module's file name, as a program's is from its file's.
void setApplicationTitle() {
    std::array<char, 1024> path{};
    pimbolo_page_module_file(path.data(), static_cast<int>(path.size()));
    const pimbolo::TitleParts title = pimbolo::applicationTitleParts(path.data());
    pimbolo_page_set_title(title.first.data(), title.first.size(), title.rest.data(), title.rest.size());
}

}  // namespace

Form1::Form1() {
    focus_.focused = midend_.focus();
    for (const lay::Part& part : lay::kParts) {
        switch (part.role) {
        case lay::Role::Ball:
            balls_[index(part.ball)] = &part;
            tops_[index(part.ball)] = part.place.top;
            pimbolo_page_bind_ball(part.ball, part.name.data(), part.name.size());
            break;
        case lay::Role::FloorBar: break;
        case lay::Role::CountLabel: pimbolo_page_bind_label(kCountLabel, part.name.data(), part.name.size()); break;
        case lay::Role::InstructionsLabel:
            pimbolo_page_bind_label(kInstructionsLabel, part.name.data(), part.name.size());
            break;
        case lay::Role::StartButton:
            pimbolo_page_bind_button(pageButton(Focus::Button1), part.name.data(), part.name.size());
            break;
        case lay::Role::EndButton:
            pimbolo_page_bind_button(pageButton(Focus::Button2), part.name.data(), part.name.size());
            break;
        }
    }
    setApplicationTitle();
}

void Form1::show() {
    rules_.FormCreate();
    pimbolo_page_show(this);
    focus_.giveFocus(midend_.focus());
}

template <typename Handler>
void Form1::run(Handler&& handler) {
    if (const auto error = pimbolo::dispatch(*this, std::forward<Handler>(handler))) showMessage(*error);
}

void Form1::setBallTop(int ball, int top) {
    tops_[index(ball)] = top;
    pimbolo_page_set_top(ball, top);
}

void Form1::PageFocus::giveFocus(Focus focus) {
    focused = focus;
    pimbolo_page_focus(focus == Focus::Form ? 0 : pageButton(focus));
}

void Form1::PageFocus::enableButton(Focus button, bool enabled) { pimbolo_page_set_enabled(pageButton(button), enabled); }

int Form1::key(pimbolo::KeyPress press) {
    const pimbolo::KeyOutcome outcome = midend_.key(press);
    switch (outcome.action) {
    case pimbolo::KeyOutcome::Action::Nothing: return 0;
    case pimbolo::KeyOutcome::Action::MoveFocus: focus_.giveFocus(outcome.target); return 0;
    case pimbolo::KeyOutcome::Action::PressOnRelease: return -1;
    case pimbolo::KeyOutcome::Action::Press: return pageButton(outcome.target);
    }
    return 0;
}

void Form1::setButton1Enabled(bool enabled) { midend_.setEnabled(Focus::Button1, enabled); }
void Form1::enableButton2() { midend_.setEnabled(Focus::Button2, true); }
void Form1::setLabel1Text(std::string_view text) { setPageText(kCountLabel, text); }
void Form1::setLabel2Text(std::string_view text) { setPageText(kInstructionsLabel, text); }
void Form1::hideLabel2() { pimbolo_page_hide(kInstructionsLabel); }

void Form1::showMessage(std::string_view text) {
    const std::string shown = pimbolo::displayLines(text, "\n");
    midend_.aroundBox([&] { pimbolo_page_show_box(shown.data(), shown.size()); });
}

void Form1::ballPress(int ball, pimbolo::MouseButton button, bool secondOfDoubleClick) {
    pimbolo::ClickGesture& gesture = gestures_[index(ball)];
    if (secondOfDoubleClick) {
        gesture.doubleClickPress(button);
    } else {
        gesture.press(button);
    }
}

// The release is checked against where the ball is now: one that moved away from under the
// pointer gets no click.
void Form1::ballRelease(int ball, pimbolo::MouseButton button, pimbolo::PointF at) {
    const lay::Rect& place = balls_[index(ball)]->place;
    const pimbolo::RectF now{static_cast<double>(place.left), static_cast<double>(tops_[index(ball)]),
                             static_cast<double>(place.width), static_cast<double>(place.height)};
    if (gestures_[index(ball)].release(button, at, now)) {
        const pimbolo::TForm1::Handler click = pimbolo::TForm1::imageClickHandler(ball);
        run([this, click] { (rules_.*click)(); });
    }
}

void Form1::buttonClick(Focus button) {
    if (button == Focus::Button1) {
        run([this] { rules_.Button1Click(); });
    } else {
        run([this] { Button2Click(); });
    }
}

void Form1::timer1Tick() {
    run([this] { rules_.Timer1Timer(); });
}

// End closes the window at any point of a game, without asking and with no verdict.
void Form1::Button2Click() {
    timer1_.setEnabled(false);
    pimbolo_page_end();
}
