// form1.cpp: building Form1 from its layout and wiring its events to the rules.
#include "form1.h"

#include <QIcon>
#include <QPixmap>

#include "label.h"
#include "messagebox.h"
#include "parts.h"
#include "picture.h"
#include "pushbutton.h"
#include "qtext.h"
#include "resources.h"

namespace lay = pimbolo::layout;

Form1::Form1(QString applicationTitle, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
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
    int ball = 0;
    for (const lay::Part& part : lay::kParts) {
        switch (part.kind) {
        case lay::PartKind::Picture: {
            auto* picture = new Picture(part, this);
            if (part.name != "Image10") {
                const int number = ++ball;
                balls_[static_cast<std::size_t>(number - 1)] = picture;
                connect(picture, &Picture::clicked, this, [this, number] {
                    dispatch([this, number] { rules_.ImageClick(number); });
                });
            }
            break;
        }
        case lay::PartKind::Label:
            (part.name == "Label1" ? label1_ : label2_) = new Label(part, this);
            break;
        case lay::PartKind::PushButton:
            (part.name == "Button1" ? button1_ : button2_) = new PushButton(part, this);
            break;
        }
    }
    setTabOrder(button1_, button2_);
    button1_->setFocus();
    connect(button1_, &QPushButton::clicked, this, [this] { dispatch([this] { rules_.Button1Click(); }); });
    connect(button2_, &QPushButton::clicked, this, [this] { dispatch([this] { Button2Click(); }); });
    timer1_.onTick([this] { timer1Tick(); });

    rules_.FormCreate();
    move(lay::kForm1.outerLeft, lay::kForm1.outerTop);  // before show, this places the outer frame
}

void Form1::Button2Click() { close(); }

void Form1::timer1Tick() {
    dispatch([this] { rules_.Timer1Timer(); });
}

template <typename Handler>
void Form1::dispatch(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        reportError(error);
    }
}

// With its timer gone a running game would have no ticks and Start would stay disabled; the game
// stops instead, so the player can start again.
void Form1::reportError(const std::exception& error) {
    if (!timer1_.isEnabled()) {
        button1_->setEnabled(true);
        button2_->setEnabled(true);
    }
    showModalMessage(this, title_, error.what(), QMessageBox::Critical);
}

int Form1::ballTop(int ball) const { return balls_[static_cast<std::size_t>(ball - 1)]->y(); }

// Moving a child repaints exactly the rectangle it left and the one it now covers.
void Form1::setBallTop(int ball, int top) {
    Picture* picture = balls_[static_cast<std::size_t>(ball - 1)];
    picture->move(picture->x(), top);
}

void Form1::setButton1Enabled(bool enabled) { button1_->setEnabled(enabled); }
void Form1::enableButton2() { button2_->setEnabled(true); }
void Form1::setTimer1Enabled(bool enabled) { timer1_.setEnabled(enabled); }
void Form1::setTimer1Interval(int milliseconds) { timer1_.setInterval(milliseconds); }
void Form1::setLabel1Text(std::string_view text) { label1_->setCaption(text); }
void Form1::setLabel2Text(std::string_view text) { label2_->setCaption(text); }
void Form1::hideLabel2() { label2_->hide(); }
void Form1::showMessage(std::string_view text) { showModalMessage(this, title_, text); }
