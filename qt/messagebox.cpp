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
// on it however small or scaled the screen. The window manager's frame is known only once the box
// is up, so it is placed again then.
void GameMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    centreOnScreen();
    QTimer::singleShot(50, this, &GameMessageBox::centreOnScreen);
}

void GameMessageBox::centreOnScreen() {
    if (QScreen* s = screen()) {
        move(screenPoint(pimbolo::centredInside(screenBox(frameGeometry()), screenBox(s->availableGeometry()))));
    }
}

void showModalMessage(QWidget* parent, const QString& title, std::string_view text, QMessageBox::Icon icon) {
    GameMessageBox box(parent, title, text, icon);
    box.exec();
}
