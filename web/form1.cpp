// form1.cpp: Form1 bound to the page's parts, the game's drawing carried out on them, and the
// window's own events (the pointer, the keys, its focus) passed to the game.
#include "form1.h"

#include <emscripten.h>

#include "apptitle.h"
#include "label.h"
#include "messagebox.h"
#include "picture.h"
#include "pushbutton.h"

namespace lay = pimbolo::layout;
using pimbolo::Focus;

// What the page does for the window itself (form1.js). The page's script raises no C++ error, so
// here and in the other parts' files its calls are declared noexcept: the module calls them
// directly, with nothing to unwind around them.
extern "C" {
void pimbolo_form1_show(Form1* form) noexcept;
void pimbolo_form1_focus() noexcept;  // the window itself takes the focus
Focus pimbolo_form1_focused() noexcept;  // where the page has the focus now
bool pimbolo_form1_has_focus() noexcept;  // the page's focus is on the window or one of its buttons
void pimbolo_form1_end() noexcept;
}

Form1::Form1() {
    for (const lay::Part& part : lay::kParts) bindPart(part);
    setApplicationTitle();
}

void Form1::bindPart(const lay::Part& part) {
    switch (part.role) {
    case lay::Role::Ball: bindPicture(part.ball, part.name); break;
    case lay::Role::FloorBar: break;  // drawn by the page as it stands
    case lay::Role::CountLabel: bindLabel(pimbolo::Label::Label1, part.name); break;
    case lay::Role::InstructionsLabel: bindLabel(pimbolo::Label::Label2, part.name); break;
    case lay::Role::StartButton: bindPushButton(Focus::Button1, part.name); break;
    case lay::Role::EndButton: bindPushButton(Focus::Button2, part.name); break;
    }
}

void Form1::show() {
    game_.FormCreate();
    pimbolo_form1_show(this);
    giveFocus(game_.focus(), pimbolo::FocusCause::Game);
}

void Form1::drawBall(int ball, int top) { setPictureTop(ball, top); }
void Form1::showLabelText(pimbolo::Label label, std::string_view text) { setLabelText(label, text); }
void Form1::hideLabel2() { hideLabel(pimbolo::Label::Label2); }
void Form1::enableButton(Focus button, bool enabled) { setPushButtonEnabled(button, enabled); }
// While the page's focus is elsewhere (the page around the window, or a page that frames it) the
// window holds none of its own: the game remembers where it was, and a press on the window gives it
// back (pressed()).
Focus Form1::platformFocus() const { return pimbolo_form1_has_focus() ? pimbolo_form1_focused() : game_.focus(); }

// A press on the window gives it the keyboard, on the part the game holds the focus to be, as a
// desktop window that is clicked gives the focus back to its button; under a box the box keeps it.
void Form1::pressed() {
    if (!game_.boxOpen()) giveFocus(game_.focus(), pimbolo::FocusCause::Game);
}

// A browser keeps no such state as a desktop's hidden focus marks (it would mark the Start button a
// page gives the focus at load): the mark shows as the game says.
void Form1::giveFocus(Focus focus, pimbolo::FocusCause) {
    if (focus == Focus::Form) {
        pimbolo_form1_focus();
    } else {
        focusPushButton(focus, game_.focusMarkShown());
    }
}

void Form1::clickButton(Focus button) { clickPushButton(button); }
void Form1::showBox(pimbolo::BoxKind kind, std::string_view text) { showMessageBox(kind, text); }

// End: the window closes at any point of a game, without asking and with no verdict; nothing of the
// game runs on the page after it, its timer included.
void Form1::closeWindow() { pimbolo_form1_end(); }

// The window's events (form1.js), for the page's one Form1 (main.cpp). Points are in the window's
// layout pixels, times in the page's milliseconds.
extern "C" {

EMSCRIPTEN_KEEPALIVE void pimbolo_pointer_press(Form1* form, pimbolo::MouseButton button, double x, double y,
                                                double timeMs, pimbolo::PointerKind kind, int pointer) {
    form->game().pointerPress({button, {x, y}, timeMs, kind, pointer});
}

EMSCRIPTEN_KEEPALIVE void pimbolo_pointer_release(Form1* form, pimbolo::MouseButton button, double x, double y,
                                                  double timeMs, pimbolo::PointerKind kind, int pointer) {
    form->game().pointerRelease({button, {x, y}, timeMs, kind, pointer});
}

EMSCRIPTEN_KEEPALIVE void pimbolo_pointer_move(Form1* form, unsigned heldButtons, double x, double y, double timeMs,
                                               pimbolo::PointerKind kind, int pointer) {
    form->game().pointerMove({pimbolo::MouseButton::Left, {x, y}, timeMs, kind, pointer}, heldButtons);
}

EMSCRIPTEN_KEEPALIVE void pimbolo_pointer_cancel(Form1* form, int pointer) { form->game().pointerCancel(pointer); }

// True where the key is the game's: the page keeps it from the browser.
EMSCRIPTEN_KEEPALIVE bool pimbolo_key(Form1* form, pimbolo::Key key, bool repeat, bool shift, bool control, bool alt,
                                      bool system) {
    return form->game().key({key, repeat, {shift, control, alt, system}});
}

EMSCRIPTEN_KEEPALIVE void pimbolo_focus_on(Form1* form, Focus focus) { form->game().focusOn(focus); }

// A press on the window anywhere but on an enabled button, which takes the focus itself.
EMSCRIPTEN_KEEPALIVE void pimbolo_window_pressed(Form1* form) { form->pressed(); }

// The player closed the box the game opened (messagebox.js).
EMSCRIPTEN_KEEPALIVE void pimbolo_box_closed(Form1* form) { form->game().boxClosed(); }

}  // extern "C"
