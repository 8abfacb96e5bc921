#pragma once
// A fresh world with the game's real designer data and tables and a small stand-in for
// the start scene: "Container", the UI and scene cameras, the three audio channels and
// the HUD rectangle for health bars. The player's save lives in a folder of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/TempDir.h"
#include "config/ConfigData.h"
#include "engine/Application.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/World.h"

class ServiceWorld : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<engine::World>();
        world->SetFrameTime(1.0f / 60.0f);
        engine::Screen::SetSize(1080, 2340);
        BuildScene();
    }
    void TearDown() override {
        engine::PlayerPrefs::Close();
        world.reset();
    }

    engine::GameObject* Make(const std::string& name, engine::Transform* parent = nullptr) {
        auto* go = engine::GameObject::Create(name);
        if (parent) go->transform()->SetParent(parent, false);
        return go;
    }

    void BuildScene() {
        container = Make("Container");
        auto* game = Make("Game");
        auto* uiRoot = Make("UIRoot", game->transform());
        auto* uiCam = Make("UICamera", uiRoot->transform());
        uiCam->transform()->SetLocalPosition({0, 0, -1000});
        uiCamera = uiCam->AddComponent<engine::Camera>();
        uiCamera->orthographic = true;
        uiCamera->orthographicSize = 1170;
        auto* camRoot = Make("Camera", game->transform());
        auto* sceneCam = Make("SceneCamera", camRoot->transform());
        sceneCam->transform()->SetLocalPosition({0, 22, -26});
        sceneCam->transform()->SetLocalEulerAngles({40, 0, 0});
        sceneCamera = sceneCam->AddComponent<engine::Camera>();
        auto* audio = Make("AudioSource");
        for (const char* n : {"BG", "Clip", "BGM"})
            Make(n, audio->transform())->AddComponent<engine::AudioSource>();
        hud = engine::GameObject::CreateUI("BloodRoot");
    }

    /// Steps until the packaged tables have arrived through the download pass.
    void LoadTables() {
        ConfigData::Instance();
        for (int i = 0; i < 30 && !ConfigData::Instance()->GetMonsterConfigByID(1); ++i)
            world->Step();
        ASSERT_NE(ConfigData::Instance()->GetMonsterConfigByID(1), nullptr) << "tables not built";
    }

    testing_support::TempDataFolder data; // the save of this test only
    std::unique_ptr<engine::World> world;
    engine::GameObject* container = nullptr;
    engine::GameObject* hud = nullptr;
    engine::Camera* uiCamera = nullptr;
    engine::Camera* sceneCamera = nullptr;
};
