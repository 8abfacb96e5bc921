// BM_FloatingNumbers: the main game screen during a busy battle: every frame shows
// `hits` hits, each a floating damage number and a floating gold number (the gold paid
// at the top of its rise), then steps the frame (tweens included). The numbers are
// reused once idle, so the clone counts settle at the most shown at once; reported as
// counters.
//
// BM_MainScreenOpen: reopening the main game screen between battles (Refresh with the
// prices and buttons, the opening slides), then one frame.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include <unistd.h>

#include "app/GameSetup.h"
#include "battle/GameCtrl.h"
#include "core/MessageCtrl.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "screens/GamePanel.h"
#include "screens/LoadingPanel.h"
#include "ui/UIPanelCtrl.h"

namespace {

struct Game {
    std::unique_ptr<engine::World> world;
    GamePanel* panel = nullptr;

    Game() {
        auto dir = std::filesystem::temp_directory_path() / ("dragons-bench-screens-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPath(dir.string());
        engine::Debug::SetEcho(false);
        engine::Settings::Set("LoginStartAccount", "guest");
        world = std::make_unique<engine::World>();
        world->SetFrameTime(1.0f / 60.0f);
        engine::Screen::SetSize(1080, 2340);
        InstallGame();
        LoadStartScene();
        for (int i = 0; i < 60 * 20 && !panel; ++i) {
            world->Step();
            if (!LoadingPanel::GameStart()) continue;
            if (auto* logic = UIPanelCtrl::Instance()->GetLogic(PanelType::GamePanel))
                panel = dynamic_cast<GamePanel*>(logic->UiPanel());
        }
    }
    ~Game() {
        world->UnloadSceneObjects();
        engine::PlayerPrefs::Close();
        world.reset();
    }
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
    state.counters["hits/s"] = benchmark::Counter(static_cast<double>(frames * hits), benchmark::Counter::kIsRate);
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
