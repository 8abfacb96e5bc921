// Costs of the frame-rate and log overlay: the per-frame count, capturing a message at
// the list's bound, and a paint with the log view open on a full list (recorded by the
// engine overlay, and painted by Dear ImGui into an offscreen frame).

#include <benchmark/benchmark.h>

#include <string>

#include "diag/FPS.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Overlay.h"
#include "engine/World.h"

#ifdef DRAGONS_BENCH_PAINTER
#include <SDL.h>

#include "frontend/sdl/ImGuiPainter.h"
#endif

namespace {

/// A world whose FPS holds a full log list, with the log view open or closed.
struct Scene {
    explicit Scene(bool open) {
        engine::Debug::SetEcho(false);
        engine::Screen::SetSize(1080, 2340);
        fps = FPS::AddToScene();
        world.Step();
        for (size_t i = 0; i < FPS::kMaxLogCount; ++i)
            fps->HandleLog("the message name is not exist OnHandle" + std::to_string(i), "",
                           engine::LogType::Warning);
        fps->isShowLog = open;
        world.Step();
    }
    engine::World world;
    FPS* fps = nullptr;
};

void BM_FrameWithOverlayClosed(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state)
        scene.world.Step();
}
BENCHMARK(BM_FrameWithOverlayClosed);

void BM_CaptureAtTheBound(benchmark::State& state) {
    Scene scene(false);
    const std::string message = "warning: a message of typical length for the log";
    for (auto _ : state)
        scene.fps->HandleLog(message, "", engine::LogType::Log);
    benchmark::DoNotOptimize(scene.fps->logList.size());
}
BENCHMARK(BM_CaptureAtTheBound);

/// The record of one paint with the full log open: 1,000 labels.
void BM_RecordPaintFullLogOpen(benchmark::State& state) {
    Scene scene(true);
    auto& overlay = engine::Overlay::Current();
    for (auto _ : state)
        overlay.PaintGUI();
    state.counters["calls"] = static_cast<double>(overlay.guiCalls().size());
}
BENCHMARK(BM_RecordPaintFullLogOpen);

#ifdef DRAGONS_BENCH_PAINTER
/// Dear ImGui painting that record into a half-size offscreen frame (software renderer).
void BM_ImGuiPaintFullLogOpen(benchmark::State& state) {
    Scene scene(true);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 1170, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_RenderSetLogicalSize(renderer, 1080, 2340);
    {
        frontend::ImGuiPainter painter(nullptr, renderer, 1080, 2340);
        painter.Paint(); // builds the font once
        for (auto _ : state) {
            SDL_RenderClear(renderer);
            painter.Paint();
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_ImGuiPaintFullLogOpen)->Unit(benchmark::kMillisecond);
#endif

} // namespace
