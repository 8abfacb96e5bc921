// BM_CardADOpen: reopening the advertisement catalogue with every unit reached: the
// entries of the last opening are destroyed and one per unit is built again from its
// template (the catalogue follows the player's progress), then one frame. Reports the
// entries built per opening.
//
// BM_CardOpen: reopening the full catalogue (built once), whose entries only refresh
// their reached look, then one frame.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include <unistd.h>

#include "app/GameSetup.h"
#include "battle/RegionCtrl.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "screens/CardADPanel.h"
#include "screens/LoadingPanel.h"
#include "ui/UIPanelCtrl.h"

namespace {

struct ReadyGame {
    std::unique_ptr<engine::World> world;
    bool ready = false;

    ReadyGame() {
        auto dir = std::filesystem::temp_directory_path() / ("dragons-bench-side-" + std::to_string(::getpid()));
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
        for (int i = 0; i < 60 * 20 && !ready; ++i) {
            world->Step();
            ready = LoadingPanel::GameStart() && UIPanelCtrl::Instance()->GetLogic(PanelType::GamePanel);
        }
        // Every dragon and every warrior reached: the largest catalogue.
        RegionCtrl::Instance()->RefreshMaxLV(50);
        RegionCtrl::Instance()->RefreshMaxLV(100);
    }
    ~ReadyGame() {
        world->UnloadSceneObjects();
        engine::PlayerPrefs::Close();
        world.reset();
    }
};

void BM_CardADOpen(benchmark::State& state) {
    ReadyGame game;
    if (!game.ready) {
        state.SkipWithError("the game never reached the board");
        return;
    }
    UIPanelCtrl::Instance()->OpenPanel(PanelType::CardADPanel);
    for (auto _ : state) {
        state.PauseTiming();
        UIPanelCtrl::Instance()->ClosePanel(PanelType::CardADPanel);
        game.world->StepSeconds(0.3f);
        state.ResumeTiming();
        UIPanelCtrl::Instance()->OpenPanel(PanelType::CardADPanel);
        game.world->Step();
    }
    auto* logic = UIPanelCtrl::Instance()->GetLogic(PanelType::CardADPanel);
    auto* panel = logic ? dynamic_cast<CardADPanel*>(logic->UiPanel()) : nullptr;
    state.counters["entries"] = panel ? static_cast<double>(panel->itemList.size()) : 0;
}
BENCHMARK(BM_CardADOpen)->Unit(benchmark::kMicrosecond);

void BM_CardOpen(benchmark::State& state) {
    ReadyGame game;
    if (!game.ready) {
        state.SkipWithError("the game never reached the board");
        return;
    }
    UIPanelCtrl::Instance()->OpenPanel(PanelType::CardPanel);
    for (auto _ : state) {
        state.PauseTiming();
        UIPanelCtrl::Instance()->ClosePanel(PanelType::CardPanel);
        game.world->StepSeconds(0.3f);
        state.ResumeTiming();
        UIPanelCtrl::Instance()->OpenPanel(PanelType::CardPanel);
        game.world->Step();
    }
}
BENCHMARK(BM_CardOpen)->Unit(benchmark::kMicrosecond);

} // namespace
