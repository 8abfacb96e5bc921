// Frames of the game in a window, stepped, drawn and presented: the main game screen
// at rest, the main screen during a battle, and the result screen (the wheel over the
// field). Needs a display (bench/run starts xvfb-run; the window takes nine tenths of
// the display's height); the renderer is SDL's software one unless SDL_RENDER_DRIVER
// names another, without vsync. Beside the time, each reports what a frame costs to
// draw, averaged over the frames measured: draw calls, triangles, texture switches and
// the pixels filled (millions, and over the screen's area: the overdraw factor).
// Also the line breaking of a label's text, the work a new wrapped text adds before
// its glyphs are measured.

#include <cstdio>
#include <string>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "battle/GameCtrl.h"
#include "driver/GameReader.h"
#include "engine/Overlay.h"
#include "frontend/LineBreak.h"
#include "frontend/sdl/SdlFrontend.h"

namespace {

void Frame(engine::World& world, frontend::SdlFrontend& fe) {
    fe.PumpEvents();
    world.Step();
    fe.Present();
}

/// Prepares the level's battle and starts it; false when it does not run.
bool StartBattle(engine::World& world, frontend::SdlFrontend& fe) {
    GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
    for (int i = 0; i < 30; ++i)
        Frame(world, fe);
    GameCtrl::Instance()->OnHandleGameState(GameState::Start);
    return GameCtrl::Instance()->GameStating() == GameState::Runing;
}

/// Plays a battle to its end and waits for the result screen, closing any
/// advertisement on the way; false when it does not come.
bool OpenResult(engine::World& world, frontend::SdlFrontend& fe) {
    if (!StartBattle(world, fe)) return false;
    for (int i = 0; i < 60 * 120; ++i) {
        world.Step(); // undrawn: only the result screen's frames count
        if (driver::GameReader::IsPanelOpen("CelebratePanel")) {
            for (int k = 0; k < 90; ++k) // past the panel's opening animation
                Frame(world, fe);
            return true;
        }
        if (auto* overlay = world.FindService<engine::Overlay>())
            if (!overlay->items().empty() && !overlay->items().front().buttons.empty())
                overlay->PressButton(overlay->items().front().id, overlay->items().front().buttons.back().id);
    }
    return false;
}

enum class Screen { Main, Battle, Result };

void RunScreen(benchmark::State& state, Screen screen) {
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
    bool ready = true;
    if (screen == Screen::Battle) ready = StartBattle(*game.world, *fe);
    if (screen == Screen::Result) ready = OpenResult(*game.world, *fe);
    if (!ready) {
        state.SkipWithError(screen == Screen::Battle ? "the battle did not start" : "no result screen came");
        return;
    }
    for (int i = 0; i < 5; ++i) // the caches warm
        Frame(*game.world, *fe);
    double drawn = 0;
    const int redrawsBefore = fe->backdropRedraws();
    frontend::DrawStats sum;
    for (auto _ : state) {
        Frame(*game.world, *fe);
        drawn += fe->stats().lastDraw;
        state.PauseTiming();
        const frontend::DrawStats s = fe->drawStats();
        sum.drawCalls += s.drawCalls;
        sum.triangles += s.triangles;
        sum.textureSwitches += s.textureSwitches;
        sum.pixelsFilled += s.pixelsFilled;
        sum.overdraw += s.overdraw;
        if (screen == Screen::Battle && GameCtrl::Instance()->GameStating() != GameState::Runing)
            StartBattle(*game.world, *fe);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    // The drawing's part of a frame, in milliseconds.
    state.counters["draw_ms"] = drawn * 1000 / n;
    state.counters["draw_calls"] = sum.drawCalls / n;
    state.counters["triangles"] = sum.triangles / n;
    state.counters["texture_switches"] = sum.textureSwitches / n;
    state.counters["pixels_M"] = sum.pixelsFilled / n / 1e6;
    state.counters["overdraw"] = sum.overdraw / n;
    // Frames whose kept backdrop had to be drawn anew, of every hundred.
    state.counters["backdrop_redraws_pct"] = (fe->backdropRedraws() - redrawsBefore) * 100 / n;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(fe->renderer(), &w, &h);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(fe->renderer(), &info);
    state.SetLabel(std::string(info.name ? info.name : "") + " " + std::to_string(w) + "x" +
                   std::to_string(h));
}

void BM_FrontendMainFrame(benchmark::State& state) {
    RunScreen(state, Screen::Main);
}
void BM_FrontendBattleFrame(benchmark::State& state) {
    RunScreen(state, Screen::Battle);
}
void BM_FrontendResultFrame(benchmark::State& state) {
    RunScreen(state, Screen::Result);
}
BENCHMARK(BM_FrontendMainFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrontendBattleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrontendResultFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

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
