// messagebox.h: the game's plain modal message box: the application title as caption, the text in
// the game's face, one OK button that Enter and Escape press, centred on the screen and whole on it.
#pragma once

#include <QMessageBox>
#include <string_view>

class GameMessageBox final : public QMessageBox {
    Q_OBJECT
public:
    GameMessageBox(QWidget* parent, const QString& title, std::string_view text, Icon icon = NoIcon);

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QMargins expectedFrameMargins() const;
    void centreOnScreen(const QMargins& frame);
    void fitTitle();

    bool placed_ = false;  // once the window manager has framed it
};
