// form1.cpp: building Form1 from its layout and wiring its mouse, keys and timer to the rules.
#include "form1.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <optional>

#include "label.h"
#include "messagebox.h"
#include "parts.h"
#include "picture.h"
#include "pimbolo/dispatch.h"
#include "pushbutton.h"
#include "qtext.h"
#include "resources.h"

namespace lay = pimbolo::layout;
using pimbolo::Focus;
using pimbolo::Key;

namespace {

std::size_t index(int ball) { return static_cast<std::size_t>(ball - 1); }

// The keys the game has a rule for; the rule itself is the midend's.
std::optional<pimbolo::KeyPress> keyOf(const QKeyEvent& event) {
    std::optional<Key> key;
    switch (event.key()) {
    case Qt::Key_Space: key = Key::Space; break;
    case Qt::Key_Return: key = Key::Return; break;
    case Qt::Key_Enter: key = Key::KeypadEnter; break;
    case Qt::Key_Tab: key = Key::Tab; break;
    case Qt::Key_Backtab: key = Key::BackTab; break;
    default: return std::nullopt;
    }
    const Qt::KeyboardModifiers held = event.modifiers();
    return pimbolo::KeyPress{*key,
                             event.isAutoRepeat(),
                             {.shift = held.testFlag(Qt::ShiftModifier),
                              .control = held.testFlag(Qt::ControlModifier),
                              .alt = held.testFlag(Qt::AltModifier),
                              .system = held.testFlag(Qt::MetaModifier)}};
}

}  // namespace

Form1::Form1(QString applicationTitle, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      title_(std::move(applicationTitle)),
      timer1_(lay::kTimer1.intervalMs, this) {
    setObjectName(qtext(lay::kForm1.name));
    setWindowTitle(qtext(lay::kForm1.caption));
    setWindowIcon(QIcon(QPixmap::fromImage(loadPicture(lay::kForm1.icon))));
    setFixedSize(lay::kForm1.clientWidth, lay::kForm1.clientHeight);
    setFont(gameFont(lay::kForm1.fontPixels));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // Created in the table's order, so a later part lies above an earlier one.
    for (std::size_t i = 0; i < lay::kParts.size(); ++i) widgets_[i] = makePart(lay::kParts[i]);
    setTabOrder(button1_, button2_);
    for (QObject* keys :
         {static_cast<QObject*>(this), static_cast<QObject*>(button1_), static_cast<QObject*>(button2_)}) {
        keys->installEventFilter(this);
    }
    button1_->setFocus();
    connect(button1_, &QPushButton::clicked, this, [this] { run([this] { rules_.Button1Click(); }); });
    connect(button2_, &QPushButton::clicked, this, [this] { run([this] { Button2Click(); }); });
    timer1_.onTick([this] { timer1Tick(); });
    settled_.setSingleShot(true);
    settled_.setInterval(100);
    connect(&settled_, &QTimer::timeout, this, &Form1::keepOnScreen);

    rules_.FormCreate();
    move(lay::kForm1.outerLeft, lay::kForm1.outerTop);  // before show, this places the outer frame
}

QWidget* Form1::makePart(const lay::Part& part) {
    switch (part.role) {
    case lay::Role::Ball: {
        auto* ball = new Picture(part, this);
        balls_[index(part.ball)] = ball;
        const pimbolo::TForm1::Handler click = pimbolo::TForm1::imageClickHandler(part.ball);
        connect(ball, &Picture::clicked, this, [this, click] { run([this, click] { (rules_.*click)(); }); });
        return ball;
    }
    case lay::Role::FloorBar: return new Picture(part, this);
    case lay::Role::CountLabel: return label1_ = new Label(part, this);
    case lay::Role::InstructionsLabel: return label2_ = new Label(part, this);
    case lay::Role::StartButton: return button1_ = new PushButton(part, this);
    case lay::Role::EndButton: return button2_ = new PushButton(part, this);
    }
    return nullptr;
}

QWidget* Form1::widgetFor(lay::Role role, int ball) const {
    for (std::size_t i = 0; i < lay::kParts.size(); ++i) {
        if (lay::kParts[i].role == role && lay::kParts[i].ball == ball) return widgets_[i];
    }
    return nullptr;
}

void Form1::Button2Click() { close(); }

void Form1::timer1Tick() {
    run([this] { rules_.Timer1Timer(); });
}

// An error ends the handler that raised it, the rules stop the game it broke, and the player
// reads the error's text in an error box; the event loop goes on.
template <typename Handler>
void Form1::run(Handler&& handler) {
    if (const std::optional<std::string> error = pimbolo::dispatch(*this, handler)) {
        showBox(*error, QMessageBox::Critical);
    }
}

// The box takes the mouse: a ball pressed when it opens gets no release here.
void Form1::showBox(std::string_view text, QMessageBox::Icon icon) {
    for (Picture* ball : balls_) ball->captureLost();
    midend_.aroundBox([&] { showModalMessage(this, title_, text, icon); });
}

// The mouse on the balls. Qt hands a mouse event to the part under the pointer rounded to whole
// logical pixels, and gives it that rounded position; on a scaled screen that can be the part
// beside the ball (at scale 2 a ball's last drawn column rounds onto the next pixel). So the
// pictures let the mouse through and the window finds the ball at the pointer's exact place, the
// unrounded scene position (the window's client coordinates).
Picture* Form1::ballAt(QPointF at) const {
    for (auto part = widgets_.rbegin(); part != widgets_.rend(); ++part) {
        if (!(*part)->isVisible() || !drawnPlace(**part).contains({at.x(), at.y()})) continue;
        const auto ball = std::find(balls_.begin(), balls_.end(), *part);
        return ball == balls_.end() ? nullptr : *ball;  // a later part covers the balls beneath it
    }
    return nullptr;
}

void Form1::mousePressEvent(QMouseEvent* event) {
    if (Picture* ball = ballAt(event->scenePosition())) ball->press(event->button());
}

// The second press of a double-click (Qt sends it as this event, not as a press).
void Form1::mouseDoubleClickEvent(QMouseEvent* event) {
    if (Picture* ball = ballAt(event->scenePosition())) ball->doubleClickPress(event->button());
}

// Every ball hears the release, as the pressed one would with the mouse captured; only a pressed
// ball can take a click from it.
void Form1::mouseReleaseEvent(QMouseEvent* event) {
    for (Picture* ball : balls_) ball->release(event->button(), event->scenePosition());
}

bool Form1::event(QEvent* event) {
    // Another window took the window over while a ball was pressed: that press will get no release
    // here.
    if (event->type() == QEvent::WindowDeactivate) {
        for (Picture* ball : balls_) ball->captureLost();
    }
    return QWidget::event(event);
}

// Space, Enter and Tab, on the window and on its buttons, do what the focus rules say.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && pressKey(*static_cast<QKeyEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
}

bool Form1::pressKey(const QKeyEvent& event) {
    const std::optional<pimbolo::KeyPress> press = keyOf(event);
    if (!press) return false;
    const pimbolo::KeyOutcome outcome = midend_.key(*press);
    switch (outcome.action) {
    case pimbolo::KeyOutcome::Action::Nothing: return true;
    case pimbolo::KeyOutcome::Action::MoveFocus:
        giveFocus(outcome.target,
                  press->key == Key::BackTab || press->modifiers.shift ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    case pimbolo::KeyOutcome::Action::PressOnRelease: return false;
    case pimbolo::KeyOutcome::Action::Press: button(outcome.target)->click(); return true;
    }
    return false;
}

PushButton* Form1::button(Focus focus) const { return focus == Focus::Button1 ? button1_ : button2_; }

Focus Form1::platformFocus() const {
    const QWidget* focused = focusWidget();
    return focused == button1_ ? Focus::Button1 : focused == button2_ ? Focus::Button2 : Focus::Form;
}

// A move by Tab makes the style show its focus mark on the button.
void Form1::giveFocus(Focus focus, Qt::FocusReason reason) {
    QWidget* target = focus == Focus::Form ? static_cast<QWidget*>(this) : button(focus);
    if (focusWidget() != target || reason != Qt::OtherFocusReason) target->setFocus(reason);
}

void Form1::enableButton(Focus focus, bool enabled) { button(focus)->setEnabled(enabled); }

// The window opens at its laid-out place when it fits there on the screen's usable area, and at
// the nearest place where it fits whole otherwise: on a small or scaled screen the floor bar would
// be off the bottom. It is placed once before it is shown, by its size alone, and again once the
// window manager has framed it and has stopped moving it: while it frames the window, X reports
// passing places (the window inside its new frame at 0,0) that are no place to fit it from. Each
// time it is fitted from its laid-out place, not from where it stands: on a scaled screen Qt puts
// the client area, not the frame, at the place given before the frame was known. A Wayland
// compositor places windows itself and ignores moves.
void Form1::keepOnScreen() {
    const QRect frame = frameGeometry();
    if (frame != geometry()) placing_ = false;  // framed: the last time
    if (const QScreen* screen = this->screen()) {
        QRect area = screen->availableGeometry();
        // Qt gives the frame, its margins and the screen in logical pixels, each rounded: on a scaled
        // screen the frame may really reach a device pixel or two further, so one logical pixel
        // stays free.
        if (devicePixelRatioF() != 1.0) area.adjust(0, 0, -1, -1);
        const pimbolo::Box laidOut{lay::kForm1.outerLeft, lay::kForm1.outerTop, frame.width(), frame.height()};
        const QPoint place = screenPoint(pimbolo::nearestPlaceInside(laidOut, screenBox(area)));
        if (place != frame.topLeft()) move(place);
    }
}

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (placing_) keepOnScreen();
}

void Form1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (placing_ && isVisible()) settled_.start();
}

int Form1::ballTop(int ball) const { return balls_[index(ball)]->y(); }

// Moving a child repaints exactly the rectangle it left and the one it now covers.
void Form1::setBallTop(int ball, int top) {
    Picture* picture = balls_[index(ball)];
    picture->move(picture->x(), top);
}

void Form1::setButton1Enabled(bool enabled) { midend_.setEnabled(Focus::Button1, enabled); }
void Form1::enableButton2() { midend_.setEnabled(Focus::Button2, true); }
void Form1::setTimer1Enabled(bool enabled) { timer1_.setEnabled(enabled); }
void Form1::setTimer1Interval(int milliseconds) { timer1_.setInterval(milliseconds); }
void Form1::setLabel1Text(std::string_view text) { label1_->setCaption(text); }
void Form1::setLabel2Text(std::string_view text) { label2_->setCaption(text); }
void Form1::hideLabel2() { label2_->hide(); }
void Form1::showMessage(std::string_view text) { showBox(text, QMessageBox::NoIcon); }
