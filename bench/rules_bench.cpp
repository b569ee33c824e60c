// rules_bench.cpp: the game rules alone: whole games played tick by tick on the headless window,
// to catch a regression in the cost of a tick.
#include <benchmark/benchmark.h>

#include "headless_window.h"
#include "pimbolo/tform1.h"

namespace {

// Every ball launched and sent back down whenever it falls low, until the count passes 60.
void BM_FullGame(benchmark::State& state) {
    std::int64_t ticks = 0;
    for (auto _ : state) {
        pimbolo::HeadlessWindow window;
        pimbolo::TForm1 form{window};
        window.onTick([&window, &form] { pimbolo::closeEveryBox(window, form, &pimbolo::TForm1::Timer1Timer); });
        form.FormCreate();
        form.Button1Click();
        for (int ball = 1; ball <= pimbolo::kBallCount; ++ball) form.ImageClick(ball);
        while (window.timer1Enabled() && form.ClickCount() < 60) {
            window.tick();
            ++ticks;
            for (int ball = 1; ball <= pimbolo::kBallCount; ++ball) {
                if (form.BallStep(ball) > 0 && window.ballTop(ball) > 230) form.ImageClick(ball);
            }
        }
        window.setBallTop(1, 400);  // and the fall that ends it
        window.tick();
        ++ticks;
        benchmark::DoNotOptimize(form.ResultText());
    }
    state.counters["ticks/s"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
    state.counters["ticks/game"] = double(ticks) / double(state.iterations());
}
BENCHMARK(BM_FullGame);

}  // namespace

BENCHMARK_MAIN();
