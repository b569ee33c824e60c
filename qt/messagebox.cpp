// messagebox.cpp: the modal message box.
#include "messagebox.h"

#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "label.h"
#include "parts.h"

GameMessageBox::GameMessageBox(QWidget* parent, const QString& title, std::string_view text, Icon icon)
    : QMessageBox(parent) {
    // A plain box: a title and a close button, nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(title);
    setTextFormat(Qt::PlainText);
    setText(displayText(text));
    setIcon(icon);
    QPushButton* ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    setDefaultButton(ok);
    setEscapeButton(ok);
}

// Qt centres a box on its parent window; this one belongs in the middle of the screen, and whole
// on it however small or scaled the screen. It is placed before the window manager first shows it
// (the show event comes before the window is mapped, with the box at its final size), so that it is
// never seen anywhere else. Its frame is not known yet then: the game window's frame, from the same
// window manager, stands in for it, and once the box is up it is placed again by its own frame.
void GameMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    centreOnScreen();
    QTimer::singleShot(50, this, &GameMessageBox::centreOnScreen);
}

QRect GameMessageBox::expectedFrame() const {
    const QRect inside = geometry();
    QRect frame = frameGeometry();
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (frame != inside || owner == nullptr) return frame;
    const QRect ownerFrame = owner->frameGeometry(), ownerInside = owner->geometry();
    return inside.adjusted(ownerFrame.left() - ownerInside.left(), ownerFrame.top() - ownerInside.top(),
                           ownerFrame.right() - ownerInside.right(), ownerFrame.bottom() - ownerInside.bottom());
}

void GameMessageBox::centreOnScreen() {
    if (QScreen* s = screen()) {
        move(screenPoint(pimbolo::centredInside(screenBox(expectedFrame()), screenBox(s->availableGeometry()))));
    }
}

void showModalMessage(QWidget* parent, const QString& title, std::string_view text, QMessageBox::Icon icon) {
    GameMessageBox box(parent, title, text, icon);
    box.exec();
}
