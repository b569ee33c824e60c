// floor.cpp: the least any Qt program can do to show this game: one bare window of the same size
// and caption painting the same texts in the same fonts and the red bar, and optionally one 32 px
// disc moved 7 px every 100 ms, repainting only the rectangles it left and now covers.
//   bench_floor still        prints the first frame's time and the peak memory, then quits
//   bench_floor disc TICKS   moves the disc TICKS times, prints the CPU time per move
#include <QApplication>
#include <QPainter>
#include <QTimer>

#include "common.h"
#include "pimbolo/form1_layout.h"
#include "pimbolo/texts.h"
#include "parts.h"
#include "qtext.h"

namespace {

class FloorWindow final : public QWidget {
public:
    FloorWindow() {
        setWindowTitle(qtext(pimbolo::layout::kForm1.caption));
        setFixedSize(508, 370);
        setBackgroundRole(QPalette::Button);
        setAutoFillBackground(true);
    }
    QRect disc{8, 280, 32, 32};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(0, 336, 401, 33, Qt::red);
        p.setFont(gameFont(12));
        p.drawText(QRect(24, 16, 313, 97), Qt::AlignLeft | Qt::AlignTop,
                   qtext(pimbolo::kInstructions).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        p.drawText(QRect(392, 40, 97, 33), Qt::AlignCenter, QStringLiteral("Start"));
        p.drawText(QRect(392, 88, 97, 33), Qt::AlignCenter, QStringLiteral("End"));
        p.setFont(gameFont(24));
        p.drawText(QRect(392, 144, 97, 49), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8("回数"));
        p.setBrush(Qt::blue);
        p.drawEllipse(disc.adjusted(0, 0, -1, -1));
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    FloorWindow window;
    window.move(223, 108);
    if (args.value(1) == QLatin1String("disc")) {
        const int ticks = args.value(2, QStringLiteral("100")).toInt();
        int moved = 0;
        int step = -7;
        double cpuAtStart = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (moved == 0) cpuAtStart = bench::cpuSeconds();
            const QRect old = window.disc;
            if (window.disc.top() + step < 0 || window.disc.top() + step > 280) step = -step;
            window.disc.translate(0, step);
            window.update(old);
            window.update(window.disc);
            if (++moved > ticks) {
                std::printf("cpu-ms-per-tick %.4f\n", (bench::cpuSeconds() - cpuAtStart) * 1000.0 / ticks);
                QApplication::quit();
            }
        });
        timer.start(100);
        window.show();
        return QApplication::exec();
    }
    bench::FirstFrame first(&window, [] {
        bench::printFirstFrame();
        QApplication::quit();
    });
    window.show();
    return QApplication::exec();
}
