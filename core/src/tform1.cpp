// tform1.cpp: the game rules, each handler's steps in the order the game has always taken them.
#include "pimbolo/tform1.h"

#include "pimbolo/texts.h"

namespace pimbolo {
void TForm1::FormCreate() {
    window_.setLabel2Text(kInstructions);
    clickCount_ = 0;
}

// A timer the system refuses is the platform's error: Start ends where it met it.
void TForm1::Button1Click() {
    window_.hideLabel2();
    if (!window_.setTimer1Enabled(true)) return;
    if (!window_.setTimer1Interval(kPeriodAtStart)) return;
    window_.setButton1Enabled(false);
    for (int ball = 1; ball <= kBallCount; ++ball) window_.setBallTop(ball, kStartTop);
    ballStep_ = kStartSteps;
    clickCount_ = 0;
    ballLaunched_.fill(0);
}

// Counts whether or not a game runs: clicks while stopped flip the step too.
void TForm1::ImageClick(int ball) {
    ballLaunched_[index(ball)] = 1;
    ballStep_[index(ball)] = -ballStep_[index(ball)];
    clickCount_ = nextClickCount(clickCount_);
}

void TForm1::Timer1Timer() {
    if (clickCount_ > kIdleBallLimit && anyBallIdle()) {
        stopGame();
        window_.showMessage(kIdleBallWarning, &TForm1::fallOrMove);
        return;
    }
    fallOrMove();
}

void TForm1::fallOrMove() {
    if (!anyBallFallen()) {
        turnBackAtCeiling();
        moveLaunchedBalls();
    } else {
        resultText_ = std::string(verdictFor(clickCount_));
        stopGame();
        window_.showMessage(resultText_, &TForm1::countAndSpeed);
        return;
    }
    countAndSpeed();
}

void TForm1::countAndSpeed() {
    window_.setLabel1Text(countText(clickCount_));
    speedUp();
}

bool TForm1::anyBallIdle() const {
    for (std::uint8_t launched : ballLaunched_) {
        if (launched == 0) return true;
    }
    return false;
}

bool TForm1::anyBallFallen() const {
    for (int ball = 1; ball <= kBallCount; ++ball) {
        if (window_.ballTop(ball) > kFallLimit) return true;
    }
    return false;
}

// The timer is off before any box opens, so no tick can arrive while the player reads it.
void TForm1::stopGame() {
    window_.setButton1Enabled(true);
    window_.enableButton2();
    (void)window_.setTimer1Enabled(false);  // stopping a timer never fails
}

// Every ball above the top edge turns, launched or not and whichever way it was going.
void TForm1::turnBackAtCeiling() {
    for (int ball = 1; ball <= kBallCount; ++ball) {
        if (window_.ballTop(ball) < kCeiling) ballStep_[index(ball)] = -ballStep_[index(ball)];
    }
}

void TForm1::moveLaunchedBalls() {
    for (int ball = 1; ball <= kBallCount; ++ball) {
        if (ballLaunched_[index(ball)] != 0) {
            window_.setBallTop(ball, window_.ballTop(ball) + ballStep_[index(ball)]);
        }
    }
}

// Only Start brings the period back to 100 ms. The last step of the tick: a refused timer ends the
// tick here either way.
void TForm1::speedUp() {
    if (clickCount_ >= kClicksForPeriodFrom20 && clickCount_ < kClicksForPeriodFrom40) {
        (void)window_.setTimer1Interval(kPeriodFrom20);
    } else if (clickCount_ >= kClicksForPeriodFrom40) {
        (void)window_.setTimer1Interval(kPeriodFrom40);
    }
}

}  // namespace pimbolo
