// messagebox.h: the game's plain modal message box: the application title as caption, one OK button
// that Enter and Escape press, centred on the screen and whole on it.
#pragma once

#include <QMessageBox>
#include <string_view>

class GameMessageBox final : public QMessageBox {
    Q_OBJECT
public:
    GameMessageBox(QWidget* parent, const QString& title, std::string_view text, Icon icon = NoIcon);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QRect expectedFrame() const;
    void centreOnScreen();
};

// Shows the box and returns once the player has closed it.
void showModalMessage(QWidget* parent, const QString& title, std::string_view text,
                      QMessageBox::Icon icon = QMessageBox::NoIcon);
