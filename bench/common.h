// common.h: what the benchmark programs share: clocks, CPU time, peak memory, the first frame.
#pragma once

#include <sys/resource.h>

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace bench {

inline long long monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Calls done() once the window's first frame has been painted and flushed: the zero timer runs
// after the paint event's whole frame.
class FirstFrame final : public QObject {
public:
    FirstFrame(QWidget* window, std::function<void()> done) : done_(std::move(done)) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, done_);
        }
        return false;
    }

private:
    std::function<void()> done_;
    bool seen_ = false;
};

// The line every start-up run prints: the moment of the first frame and the peak memory.
inline void printFirstFrame() {
    if (std::getenv("PIMBOLO_BENCH_SMAPS") != nullptr) {
        if (FILE* f = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, f)) {
                if (std::strncmp(line, "Rss", 3) == 0) std::fputs(line, stderr);
            }
            std::fclose(f);
        }
    }
    std::printf("first-frame-ns %lld peak-rss-kb %ld\n", monotonicNs(), peakRssKb());
    std::fflush(stdout);
}

}  // namespace bench
