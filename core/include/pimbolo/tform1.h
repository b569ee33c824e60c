// tform1.h: the game rules: what Start, a ball click and a timer tick do to a game.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pimbolo/game_window.h"

namespace pimbolo {

inline constexpr int kStartTop = 280;
inline constexpr int kFallLimit = 300;  // a ball whose top is greater has fallen
inline constexpr int kCeiling = 0;      // a ball whose top is less turns back
inline constexpr int kPeriodAtStart = 100;
inline constexpr int kPeriodFrom20 = 80;
inline constexpr int kPeriodFrom40 = 60;
inline constexpr std::int32_t kClicksForPeriodFrom20 = 20;  // the tick rate rises once the count reaches these
inline constexpr std::int32_t kClicksForPeriodFrom40 = 40;
inline constexpr std::int32_t kIdleBallLimit = 20;  // more clicks than this with an idle ball stop the game
inline constexpr std::array<std::int32_t, kBallCount> kStartSteps{7, 6, 5, 7, 6, 5, 7, 6, 5};

// ClickCount plus one, wrapping past the maximum to the minimum as two's-complement hardware does,
// where plain addition would be undefined behaviour.
constexpr std::int32_t nextClickCount(std::int32_t count) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1U);
}

// The rules of one window's games. They hold no clock and report no error themselves; a failure of
// the window (a timer the system refuses) ends the handler that met it, and the window reports it.
class TForm1 {
public:
    explicit TForm1(GameWindow& window) : window_(window) {}

    void FormCreate();
    void Button1Click();
    void Image1Click() { ImageClick(1); }
    void Image2Click() { ImageClick(2); }
    void Image3Click() { ImageClick(3); }
    void Image4Click() { ImageClick(4); }
    void Image5Click() { ImageClick(5); }
    void Image6Click() { ImageClick(6); }
    void Image7Click() { ImageClick(7); }
    void Image8Click() { ImageClick(8); }
    void Image9Click() { ImageClick(9); }
    void ImageClick(int ball);  // ball 1 to 9: the body every ImageNClick shares
    // The tick, step by step: the idle-ball warning, the fall and its verdict or the balls' move,
    // then the count and the speed. A box ends a step: the tick goes on from the next once the
    // player has closed it.
    void Timer1Timer();

    // The click handler of ball 1 to 9, for a front end that wires each ball's picture to its own.
    using Handler = void (TForm1::*)();
    static Handler imageClickHandler(int ball) { return kImageClicks[index(ball)]; }

    std::int32_t BallStep(int ball) const { return ballStep_[index(ball)]; }
    bool BallLaunched(int ball) const { return ballLaunched_[index(ball)] != 0; }
    std::int32_t ClickCount() const { return clickCount_; }
    const std::string& ResultText() const { return resultText_; }

private:
    static std::size_t index(int ball) { return static_cast<std::size_t>(ball - 1); }
    static constexpr std::array<Handler, kBallCount> kImageClicks{
        &TForm1::Image1Click, &TForm1::Image2Click, &TForm1::Image3Click, &TForm1::Image4Click, &TForm1::Image5Click,
        &TForm1::Image6Click, &TForm1::Image7Click, &TForm1::Image8Click, &TForm1::Image9Click};
    void fallOrMove();  // the tick after the idle-ball warning
    void countAndSpeed();  // the tick after the verdict
    bool anyBallIdle() const;
    bool anyBallFallen() const;
    void stopGame();
    void turnBackAtCeiling();
    void moveLaunchedBalls();
    void speedUp();

    GameWindow& window_;
    std::array<std::int32_t, kBallCount> ballStep_{};
    // One byte per flag holding 0 or 1, as the game has always kept them; BallLaunched() reads them.
    std::array<std::uint8_t, kBallCount> ballLaunched_{};
    std::int32_t clickCount_ = 0;
    std::string resultText_;
};

}  // namespace pimbolo
