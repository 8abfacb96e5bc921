// One frame of the main game screen during a battle, in a window: the game's step,
// then drawing and presenting it. Needs a display (bench/run starts xvfb-run); the
// renderer is SDL's software one unless SDL_RENDER_DRIVER names another, without vsync.
// Also the line breaking of a label's text, the work a new wrapped text adds before
// its glyphs are measured.

#include <cstdio>
#include <string>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "battle/GameCtrl.h"
#include "frontend/LineBreak.h"
#include "frontend/sdl/SdlFrontend.h"

namespace {

/// Prepares the level's battle and starts it; false when it does not run.
bool StartBattle(engine::World& world, frontend::SdlFrontend& fe) {
    GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
    for (int i = 0; i < 30; ++i) {
        fe.PumpEvents();
        world.Step();
        fe.Present();
    }
    GameCtrl::Instance()->OnHandleGameState(GameState::Start);
    return GameCtrl::Instance()->GameStating() == GameState::Runing;
}

void BM_FrontendBattleFrame(benchmark::State& state) {
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    BenchGame game("dragons-bench-frontend");
    std::string error;
    frontend::FrontendConfig config;
    config.fpsCap = -1; // no pacing: the figure is the frame's own cost
    config.sound = false;
    auto fe = frontend::SdlFrontend::Open(config, error);
    if (!game.ready || !fe) {
        state.SkipWithError(!fe ? ("no window: " + error).c_str() : "the main game screen did not open");
        return;
    }
    if (!StartBattle(*game.world, *fe)) {
        state.SkipWithError("the battle did not start");
        return;
    }
    double drawn = 0;
    for (auto _ : state) {
        fe->PumpEvents();
        game.world->Step();
        fe->Present();
        drawn += fe->stats().lastDraw;
        if (GameCtrl::Instance()->GameStating() != GameState::Runing) {
            state.PauseTiming();
            StartBattle(*game.world, *fe);
            state.ResumeTiming();
        }
    }
    // The drawing's part of a frame, in milliseconds.
    state.counters["draw_ms"] = drawn * 1000 / static_cast<double>(state.iterations());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(fe->renderer(), &info);
    state.SetLabel(info.name ? info.name : "");
}
BENCHMARK(BM_FrontendBattleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The loading screen's age notice cut into lines of 20 characters, each counted as one
/// unit: the break finder and the fill without a font.
void BM_WrapAgeNotice(benchmark::State& state) {
    const std::string notice = "1. 本游戏适合12岁以上玩家。\n2. 本游戏为合成休闲类游戏，画面为卡通风格。\n"
                               "3. 请合理安排游戏时间，注意休息。";
    auto chars = [](std::string_view s) {
        int n = 0;
        for (char c : s)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(frontend::WrapLines(notice, 20, chars));
}
BENCHMARK(BM_WrapAgeNotice)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
