// BM_FloatingNumbers: the main game screen during a busy battle: every frame shows
// `hits` hits, each a floating damage number and a floating gold number (the gold paid
// at the top of its rise), then steps the frame (tweens included). The numbers are
// reused once idle, so the clone counts settle at the most shown at once; reported as
// counters.
//
// BM_MainScreenOpen: reopening the main game screen between battles (Refresh with the
// prices and buttons, the opening slides), then one frame.

#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "core/MessageCtrl.h"
#include "screens/GamePanel.h"

namespace {

/// The booted game with its main game screen (null when it never opened).
struct Game : BenchGame {
    GamePanel* panel = ViewOf<GamePanel>(PanelType::GamePanel);
    Game() : BenchGame("dragons-bench-screens") {}
};

void BM_FloatingNumbers(benchmark::State& state) {
    Game game;
    if (!game.panel) {
        state.SkipWithError("the main game screen never opened");
        return;
    }
    const int hits = static_cast<int>(state.range(0));
    long frames = 0;
    for (auto _ : state) {
        for (int h = 0; h < hits; ++h) {
            engine::Vector3 at{static_cast<float>(h % 5) * 3 - 6, 0, 6};
            MessageCtrl::BroadMessage("OnHandleDropBloodValue", 12, at);
            MessageCtrl::BroadMessage("OnHandleDropGoldValue", 2, at);
        }
        game.world->Step();
        ++frames;
    }
    state.counters["goldClones"] = static_cast<double>(game.panel->dropGoldList.size());
    state.counters["damageClones"] = static_cast<double>(game.panel->dropBloodList.size());
    state.counters["hits/s"] =
        benchmark::Counter(static_cast<double>(frames * hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloatingNumbers)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_MainScreenOpen(benchmark::State& state) {
    Game game;
    if (!game.panel) {
        state.SkipWithError("the main game screen never opened");
        return;
    }
    for (auto _ : state) {
        UIPanelCtrl::Instance()->OpenPanel(PanelType::GamePanel);
        game.world->Step();
    }
}
BENCHMARK(BM_MainScreenOpen)->Unit(benchmark::kMicrosecond);

} // namespace
