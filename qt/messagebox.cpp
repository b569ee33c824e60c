// messagebox.cpp: the modal message box.
#include "messagebox.h"

#include <QPushButton>
#include <QScreen>

#include "label.h"

GameMessageBox::GameMessageBox(QWidget* parent, const QString& title, std::string_view text, Icon icon)
    : QMessageBox(parent) {
    setWindowTitle(title);
    setTextFormat(Qt::PlainText);
    setText(displayText(text));
    setIcon(icon);
    QPushButton* ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    setDefaultButton(ok);
    setEscapeButton(ok);
}

// Qt centres a box on its parent window; this one belongs in the middle of the screen.
void GameMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

void showModalMessage(QWidget* parent, const QString& title, std::string_view text, QMessageBox::Icon icon) {
    GameMessageBox box(parent, title, text, icon);
    box.exec();
}
