// BM_CardADOpen: reopening the advertisement catalogue with every unit reached: the
// entries of the last opening are destroyed and one per unit is built again from its
// template (the catalogue follows the player's progress), then one frame. Reports the
// entries built per opening.
//
// BM_CardOpen: reopening the full catalogue (built once), whose entries only refresh
// their reached look, then one frame.

#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "battle/RegionCtrl.h"
#include "screens/CardADPanel.h"

namespace {

/// The booted game with every dragon and every warrior reached: the largest catalogue.
struct ReadyGame : BenchGame {
    ReadyGame() : BenchGame("dragons-bench-side") {
        RegionCtrl::Instance()->RefreshMaxLV(50);
        RegionCtrl::Instance()->RefreshMaxLV(100);
    }
};

/// Times opening the panel and one frame; its closing and the closing slide are not
/// timed.
void TimeReopening(benchmark::State& state, ReadyGame& game, PanelType type) {
    UIPanelCtrl::Instance()->OpenPanel(type);
    for (auto _ : state) {
        state.PauseTiming();
        UIPanelCtrl::Instance()->ClosePanel(type);
        game.world->StepSeconds(0.3f);
        state.ResumeTiming();
        UIPanelCtrl::Instance()->OpenPanel(type);
        game.world->Step();
    }
}

void BM_CardADOpen(benchmark::State& state) {
    ReadyGame game;
    if (!game.ready) {
        state.SkipWithError("the game never reached the board");
        return;
    }
    TimeReopening(state, game, PanelType::CardADPanel);
    auto* panel = ReadyGame::ViewOf<CardADPanel>(PanelType::CardADPanel);
    state.counters["entries"] = panel ? static_cast<double>(panel->itemList.size()) : 0;
}
BENCHMARK(BM_CardADOpen)->Unit(benchmark::kMicrosecond);

void BM_CardOpen(benchmark::State& state) {
    ReadyGame game;
    if (!game.ready) {
        state.SkipWithError("the game never reached the board");
        return;
    }
    TimeReopening(state, game, PanelType::CardPanel);
}
BENCHMARK(BM_CardOpen)->Unit(benchmark::kMicrosecond);

} // namespace
