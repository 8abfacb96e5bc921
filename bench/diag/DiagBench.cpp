// Costs of the frame-rate and log overlay: the per-frame count, capturing a message at
// the list's bound, and the engine overlay's record of a paint with the log view open
// on a full list.

#include <benchmark/benchmark.h>

#include <string>

#include "diag/FPS.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Overlay.h"
#include "engine/World.h"

#ifdef DRAGONS_BENCH_FRONTEND
#include "frontend/sdl/SdlFrontend.h"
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

} // namespace

#ifdef DRAGONS_BENCH_FRONTEND
namespace {

/// One offscreen picture (drawing, the Dear ImGui layer, reading back, PNG) of the
/// overlay's scene: the difference between the open and the closed log is the layer's
/// painting of the full list.
void PictureOfTheOverlay(benchmark::State& state, bool open) {
    Scene scene(open);
    frontend::FrontendConfig config;
    config.offscreen = true;
    std::string error;
    auto window = frontend::SdlFrontend::Open(config, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        window->SaveScreenshot("/dev/null", error);
}
void BM_PictureLogClosed(benchmark::State& state) {
    PictureOfTheOverlay(state, false);
}
void BM_PictureFullLogOpen(benchmark::State& state) {
    PictureOfTheOverlay(state, true);
}
BENCHMARK(BM_PictureLogClosed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureFullLogOpen)->Unit(benchmark::kMillisecond);

} // namespace
#endif
