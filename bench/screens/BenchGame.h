#pragma once
// The real game for a screen benchmark: start scene and boot on a fixed 60 Hz clock,
// the save in a temporary folder of this process, the log echo off, stepped until the
// loading screen has handed over to the main game screen.

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/GameSetup.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "screens/LoadingPanel.h"
#include "ui/UIPanelCtrl.h"

struct BenchGame {
    std::unique_ptr<engine::World> world;
    bool ready = false; // the main game screen opened within 20 simulated seconds

    /// `folder` names the save folder under the temporary directory.
    explicit BenchGame(const std::string& folder) {
        auto dir = std::filesystem::temp_directory_path() / (folder + "-" + std::to_string(::getpid()));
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
            ready = LoadingPanel::GameStart() && ViewOf<Base::BasePanel>(PanelType::GamePanel);
        }
    }
    ~BenchGame() {
        world->UnloadSceneObjects();
        engine::PlayerPrefs::Close();
        world.reset();
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    /// The built view of a panel type, or null.
    template <class View>
    static View* ViewOf(PanelType type) {
        auto* logic = UIPanelCtrl::Instance()->GetLogic(type);
        return logic ? dynamic_cast<View*>(logic->UiPanel()) : nullptr;
    }
};
