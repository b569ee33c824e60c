// form1.cpp: building Form1 from its layout, passing its mouse, keys and ticks to the game, and
// drawing what the game says.
#include "form1.h"

#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QStyleHints>
#include <optional>

#include "label.h"
#include "messagebox.h"
#include "parts.h"
#include "picture.h"
#include "pushbutton.h"
#include "qtext.h"
#include "resources.h"

namespace lay = pimbolo::layout;
using pimbolo::Focus;
using pimbolo::FocusCause;
using pimbolo::Key;

namespace {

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

// Every button as it is: which of them count is the game's to say.
pimbolo::MouseButton buttonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return pimbolo::MouseButton::Left;
    case Qt::MiddleButton: return pimbolo::MouseButton::Middle;
    case Qt::RightButton: return pimbolo::MouseButton::Right;
    case Qt::BackButton: return pimbolo::MouseButton::Back;
    case Qt::ForwardButton: return pimbolo::MouseButton::Forward;
    default: return pimbolo::MouseButton::Other;
    }
}

pimbolo::PointerKind kindOf(const QMouseEvent& event) {
    switch (event.pointerType()) {
    case QPointingDevice::PointerType::Finger: return pimbolo::PointerKind::Touch;
    case QPointingDevice::PointerType::Pen:
    case QPointingDevice::PointerType::Eraser: return pimbolo::PointerKind::Pen;
    default: return pimbolo::PointerKind::Mouse;
    }
}

// The mouse as the game takes it: at the pointer's exact place in the window's client area, the
// unrounded scene position (on a scaled screen a pointer lies between logical pixels, and Qt rounds
// the position it gives a widget), at the event's own time.
pimbolo::PointerEvent pointerEventOf(const QMouseEvent& event) {
    const QPointF at = event.scenePosition();
    return {buttonOf(event.button()), {at.x(), at.y()}, static_cast<double>(event.timestamp()), kindOf(event), 0};
}

Qt::FocusReason reasonOf(FocusCause cause) {
    switch (cause) {
    case FocusCause::Tab: return Qt::TabFocusReason;
    case FocusCause::BackTab: return Qt::BacktabFocusReason;
    case FocusCause::Game: break;
    }
    return Qt::OtherFocusReason;
}

}  // namespace

Form1::Form1(QString applicationTitle, std::unique_ptr<pimbolo::SystemTimer> systemTimer, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      title_(std::move(applicationTitle)),
      timer_(std::move(systemTimer)),
      game_(*this, *timer_, QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
    setObjectName(qtext(lay::kForm1.name));
    setWindowTitle(qtext(lay::kForm1.caption));
    setWindowIcon(loadIcon(lay::kForm1.icon));
    setFixedSize(lay::kForm1.clientWidth, lay::kForm1.clientHeight);
    setFont(gameFont(lay::kForm1.fontPixels));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // Created in the table's order, so a later part lies above an earlier one.
    for (const lay::Part& part : lay::kParts) makePart(part);
    setTabOrder(button1_, button2_);
    for (QObject* keys :
         {static_cast<QObject*>(this), static_cast<QObject*>(button1_), static_cast<QObject*>(button2_)}) {
        keys->installEventFilter(this);
    }
    button1_->setFocus();
    connect(button1_, &QPushButton::clicked, this, [this] { game_.buttonClicked(Focus::Button1); });
    connect(button2_, &QPushButton::clicked, this, [this] { game_.buttonClicked(Focus::Button2); });
    settled_.setSingleShot(true);
    settled_.setInterval(100);
    connect(&settled_, &QTimer::timeout, this, &Form1::keepOnScreen);

    game_.FormCreate();
    move(lay::kForm1.outerLeft, lay::kForm1.outerTop);  // before show, this places the outer frame
}

// A box still open goes first, while the game it would tell of its closing is still there.
Form1::~Form1() { qDeleteAll(findChildren<GameMessageBox*>(Qt::FindDirectChildrenOnly)); }

QWidget* Form1::makePart(const lay::Part& part) {
    switch (part.role) {
    case lay::Role::Ball: return balls_[static_cast<std::size_t>(part.ball - 1)] = new Picture(part, this);
    case lay::Role::FloorBar: return new Picture(part, this);
    case lay::Role::CountLabel: return label1_ = new Label(part, this);
    case lay::Role::InstructionsLabel: return label2_ = new Label(part, this);
    case lay::Role::StartButton: return button1_ = new PushButton(part, this);
    case lay::Role::EndButton: return button2_ = new PushButton(part, this);
    }
    return nullptr;
}

// The box opens over the window, which takes no input while it is open, and the event loop goes on;
// once the player has closed it, the game goes on from where it opened it.
void Form1::showBox(pimbolo::BoxKind kind, std::string_view text) {
    auto* box = new GameMessageBox(this, title_, text,
                                   kind == pimbolo::BoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon);
    connect(box, &QDialog::finished, this, [this, box] {
        box->deleteLater();
        game_.boxClosed();
    });
    box->open();
}

// Qt hands each mouse event to the part under the pointer; the pictures and labels let it through
// to the window, and the game finds the part under the pointer itself, in the table's covering
// order.
void Form1::passMouse(const QMouseEvent& event) {
    game_.setScale(devicePixelRatioF());  // the scale the window is drawn at now
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:  // the second press of a double-click, as Qt reports it
        game_.pointerPress(pointerEventOf(event));
        break;
    case QEvent::MouseButtonRelease: game_.pointerRelease(pointerEventOf(event)); break;
    default: break;
    }
}

void Form1::mousePressEvent(QMouseEvent* event) { passMouse(*event); }
void Form1::mouseDoubleClickEvent(QMouseEvent* event) { passMouse(*event); }
void Form1::mouseReleaseEvent(QMouseEvent* event) { passMouse(*event); }

bool Form1::event(QEvent* event) {
    // Another window took the window over, with the mouse: a press held now gets no release here.
    if (event->type() == QEvent::WindowDeactivate) game_.captureLost();
    return QWidget::event(event);
}

// Space, Enter and Tab, on the window and on its buttons, go to the game first. The buttons take
// the mouse on them, and Qt drops it over a disabled one, passing it on to no one; the game hears it
// all the same, as a press on Start between two on a ball makes them no double-click.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (const std::optional<pimbolo::KeyPress> press = keyOf(*static_cast<QKeyEvent*>(event))) {
            if (game_.key(*press)) return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        if (watched != this) passMouse(*static_cast<QMouseEvent*>(event));
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

PushButton* Form1::button(Focus focus) const { return focus == Focus::Button1 ? button1_ : button2_; }

Focus Form1::platformFocus() const {
    const QWidget* focused = focusWidget();
    return focused == button1_ ? Focus::Button1 : focused == button2_ ? Focus::Button2 : Focus::Form;
}

// A move by Tab makes the style show its focus mark on the button.
void Form1::giveFocus(Focus focus, FocusCause cause) {
    QWidget* target = focus == Focus::Form ? static_cast<QWidget*>(this) : button(focus);
    const Qt::FocusReason reason = reasonOf(cause);
    if (focusWidget() != target || reason != Qt::OtherFocusReason) target->setFocus(reason);
}

void Form1::enableButton(Focus focus, bool enabled) { button(focus)->setEnabled(enabled); }

// Clicked as the player's click would be: the button's clicked() comes back to the game.
void Form1::clickButton(Focus focus) { button(focus)->click(); }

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

// Moving a child repaints exactly the rectangle it left and the one it now covers.
void Form1::drawBall(int ball, int top) {
    Picture* picture = balls_[static_cast<std::size_t>(ball - 1)];
    picture->move(picture->x(), top);
}

void Form1::showLabelText(pimbolo::Label label, std::string_view text) {
    (label == pimbolo::Label::Label1 ? label1_ : label2_)->setCaption(text);
}

void Form1::hideLabel2() { label2_->hide(); }
