// game.cpp: the rules' window operations carried out over a front end, and the platform's events
// passed to the rules.
#include "pimbolo/game.h"

#include <utility>

#include "pimbolo/dispatch.h"
#include "pimbolo/texts.h"

namespace pimbolo {

namespace lay = layout;

namespace {
// Found in the table when the game is built, not when it runs.
constexpr std::string_view kLabel1Caption = lay::partFor(lay::Role::CountLabel).caption;
constexpr std::string_view kLabel2Caption = lay::partFor(lay::Role::InstructionsLabel).caption;
}  // namespace

Game::Game(FrontEnd& frontEnd, SystemTimer& timer, double doubleClickMs)
    : frontEnd_(frontEnd),
      systemTimer_(timer),
      timer1_(timer, lay::kTimer1.intervalMs),
      pointer_({tops_, label2Shown_}, doubleClickMs) {
    systemTimer_.game_ = this;
    for (const lay::Part& part : lay::kParts) {
        if (part.role == lay::Role::Ball) tops_[index(part.ball)] = part.place.top;
    }
    labels_[static_cast<std::size_t>(Label::Label1)] = kLabel1Caption;
    labels_[static_cast<std::size_t>(Label::Label2)] = kLabel2Caption;
}

Game::~Game() { systemTimer_.game_ = nullptr; }

void SystemTimer::elapsed() {
    if (game_ != nullptr) game_->tick();
}

void Game::FormCreate() { rules_.FormCreate(); }

// An error ends the handler that met it, the rules stop the game it broke, and the player reads
// the error's text in the error box; the event loop goes on.
template <typename Handler>
void Game::run(Handler&& handler) {
    timerRefused_ = false;
    handler();
    if (!std::exchange(timerRefused_, false)) return;
    stopAfterError(*this);
    showBox(BoxKind::Error, kTimerRefused);
}

void Game::buttonClicked(Focus button) {
    if (boxOpen_) return;
    if (button == Focus::Button1) {
        run([this] { rules_.Button1Click(); });
    } else if (button == Focus::Button2) {
        frontEnd_.closeWindow();  // Button2Click
    }
}

// A tick that comes after the timer was stopped is no tick: the platform's timer may have had it
// on its way already. The rules stop the timer before any box opens, so none comes under a box.
void Game::tick() {
    if (boxOpen_ || !timer1_.enabled()) return;
    run([this] { rules_.Timer1Timer(); });
}

// The focus goes back where it was before the handler goes on, as it would with the box gone.
void Game::boxClosed() {
    if (!boxOpen_) return;
    boxOpen_ = false;
    midend_.boxClosed();
    if (const Then then = std::exchange(then_, nullptr)) run([this, then] { (rules_.*then)(); });
}

void Game::showMessage(std::string_view text, Then then) {
    then_ = then;
    showBox(BoxKind::Message, text);
}

void Game::click(int ball) {
    if (ball == 0) return;
    const TForm1::Handler handler = TForm1::imageClickHandler(ball);
    run([this, handler] { (rules_.*handler)(); });
}

bool Game::key(KeyPress press) {
    if (boxOpen_) return false;  // the box's own keys
    const KeyOutcome outcome = midend_.key(press);
    switch (outcome.action) {
    case KeyOutcome::Action::Nothing: return true;
    case KeyOutcome::Action::PressOnRelease: return false;
    case KeyOutcome::Action::MoveFocus:
        midend_.focusOn(outcome.target);
        focusMarkShown_ = true;
        frontEnd_.giveFocus(outcome.target,
                            press.key == Key::BackTab || press.modifiers.shift ? FocusCause::BackTab : FocusCause::Tab);
        return true;
    case KeyOutcome::Action::Press: frontEnd_.clickButton(outcome.target); return true;
    }
    return true;
}

void Game::pointerPress(const PointerEvent& event) {
    if (!boxOpen_) pointer_.press(event);
}

void Game::pointerRelease(const PointerEvent& event) {
    if (!boxOpen_) click(pointer_.release(event));
}

void Game::pointerMove(const PointerEvent& event, unsigned heldButtons) {
    if (!boxOpen_) click(pointer_.move(event, heldButtons));
}

// The box takes the mouse: a press held when it opens gets no release in the window, and the window
// takes no input while it is open.
void Game::showBox(BoxKind kind, std::string_view text) {
    pointer_.captureLost();
    boxOpen_ = true;
    midend_.boxOpening();
    frontEnd_.showBox(kind, text);
}

void Game::setBallTop(int ball, int top) {
    if (tops_[index(ball)] == top) return;
    tops_[index(ball)] = top;
    frontEnd_.drawBall(ball, top);
}

// Every tick writes the count; only a changed text is worth a repaint.
void Game::setLabel(Label label, std::string_view text) {
    std::string& shown = labels_[static_cast<std::size_t>(label)];
    if (shown == text) return;
    shown = text;
    frontEnd_.showLabelText(label, text);
}

void Game::hideLabel2() {
    if (!label2Shown_) return;
    label2Shown_ = false;
    frontEnd_.hideLabel2();
}

}  // namespace pimbolo
