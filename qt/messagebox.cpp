// messagebox.cpp: the modal message box.
#include "messagebox.h"

#include <algorithm>

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QPushButton>
#include <QScreen>

#include "label.h"
#include "parts.h"
#include "pimbolo/form1_layout.h"

GameMessageBox::GameMessageBox(QWidget* parent, const QString& title, std::string_view text, Icon icon)
    : QMessageBox(parent) {
    // A plain box: a title and a close button, nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(title);
    setFont(gameFont(pimbolo::layout::kForm1.fontPixels));
    setTextFormat(Qt::PlainText);
    setText(displayText(text));
    setIcon(icon);
    QPushButton* ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    setDefaultButton(ok);
    setEscapeButton(ok);
}

// A box narrower than its title would show the title cut short ("pi… lo"): it grows to hold it.
void GameMessageBox::fitTitle() {
    QFont bold = QApplication::font(this);
    bold.setBold(true);
    const QStyle* style = this->style();
    const int need = pimbolo::boxWidthForTitle(
        QFontMetrics(bold).horizontalAdvance(windowTitle()),
        {style->pixelMetric(QStyle::PM_SmallIconSize), style->pixelMetric(QStyle::PM_TitleBarHeight),
         std::max(expectedFrameMargins().left(), style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth))});
    // The box keeps itself at its layout's size: the row of buttons, which spans it, is what widens.
    auto* buttons = findChild<QDialogButtonBox*>();
    if (width() < need && buttons != nullptr) {
        buttons->setMinimumWidth(buttons->width() + need - width());
        setFixedWidth(need);  // now, before the box is placed and shown, not at the layout's next pass
    }
}

// The frame the window manager will put around the box: as wide as the game window's, which the same
// window manager framed (none where there is no window manager, or the game window is not framed).
QMargins GameMessageBox::expectedFrameMargins() const {
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (owner == nullptr) return {};
    const QRect frame = owner->frameGeometry(), inside = owner->geometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
            frame.bottom() - inside.bottom()};
}

// The box's frame in the middle of the screen, and whole on it however small or scaled the screen.
// The place asked for is the box's own, inside the frame, so that the window manager puts the box
// where it is asked to and its frame around it, rather than a frame it does not know yet.
void GameMessageBox::centreOnScreen(const QMargins& frame) {
    const QScreen* screen = this->screen();
    if (screen == nullptr) return;
    const QRect framed = geometry().marginsAdded(frame);
    const QPoint place = screenPoint(pimbolo::centredInside(screenBox(framed), screenBox(screen->availableGeometry())));
    setGeometry(QRect(place + QPoint(frame.left(), frame.top()), size()));
}

// Qt centres a box on its parent window; this one belongs in the middle of the screen. It is placed
// before the window manager first shows it (the show event comes before the box is mapped, at its
// final size), by the frame it is about to get, so that it is never seen anywhere else.
void GameMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    fitTitle();
    placed_ = false;
    centreOnScreen(expectedFrameMargins());
}

// A window manager that frames a box unlike the game window: once the box is up, its own frame is
// known, and it is placed again by that frame. Where the frame is as expected, nothing moves.
bool GameMessageBox::event(QEvent* event) {
    if (event->type() == QEvent::DeferredDelete) return QMessageBox::event(event);  // the box is gone after it
    const bool handled = QMessageBox::event(event);
    if (!placed_ && isVisible() && (event->type() == QEvent::Paint || event->type() == QEvent::WindowActivate)) {
        const QRect frame = frameGeometry(), inside = geometry();
        if (frame != inside) {
            placed_ = true;
            const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(),
                                   frame.right() - inside.right(), frame.bottom() - inside.bottom());
            if (margins != expectedFrameMargins()) centreOnScreen(margins);
        }
    }
    return handled;
}

// The box asks for no minimise button, but a window manager may give it one all the same (openbox
// takes its buttons away only from menus and toolbars), and minimise the game window with it, out
// of reach until the box is closed: the box comes straight back, and the game window with it.
void GameMessageBox::changeEvent(QEvent* event) {
    QMessageBox::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        QMetaObject::invokeMethod(this, [this] {
            showNormal();
            activateWindow();
        }, Qt::QueuedConnection);
    }
}
