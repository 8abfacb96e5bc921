#pragma once
// The real game in a test: the start scene, boot sequence and frame loop on a fixed
// 60 Hz clock, with the player's save in the fresh data folder every test is given. Helpers step
// simulated time, tap UI parts through the event system at their screen position, and
// reach the built panels. ScreenWorld and SideWorld add what their screens need.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/GameSetup.h"
#include "core/CommonCtrl.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "ui/UIPanelCtrl.h"

class GameWorld : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        // A fresh folder has no account: the login SDK signs a guest in at start-up.
        engine::Settings::Set("LoginStartAccount", "guest");
        engine::Settings::Set("AdsFill", "always");
        Configure();
        world = std::make_unique<engine::World>();
        world->SetFrameTime(kFrame);
        engine::Screen::SetSize(1080, 2340);
        BeforeInstall();
        InstallGame();
        ASSERT_TRUE(LoadStartScene());
        AfterStartScene();
    }
    /// Settings of a test's own, applied before the world boots.
    virtual void Configure() {}
    /// Runs in the new world before the game is installed.
    virtual void BeforeInstall() {}
    /// Runs once the start scene is loaded.
    virtual void AfterStartScene() {}

    void TearDown() override {
        world->UnloadSceneObjects();
        engine::PlayerPrefs::Close();
        world.reset();
        engine::Settings::Clear();
    }

    void Seconds(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5f); i < n; ++i)
            world->Step();
    }
    /// Steps until the condition holds; false after the simulated time limit.
    bool Until(const std::function<bool()>& done, float limitSeconds = 30) {
        for (int i = 0, n = static_cast<int>(limitSeconds / kFrame); i < n; ++i) {
            if (done()) return true;
            world->Step();
        }
        return done();
    }

    template <class View>
    static View* ViewOf(PanelType type) {
        if (!UIPanelCtrl::HasInstance()) return nullptr;
        Base::BaseLogic* logic = UIPanelCtrl::Instance()->GetLogic(type);
        return logic ? dynamic_cast<View*>(logic->UiPanel()) : nullptr;
    }
    static bool IsOpen(Base::BasePanel* panel) {
        return panel && panel->PanelObj() && panel->PanelObj()->activeInHierarchy();
    }

    /// The screen pixel at the centre of a UI part.
    static engine::Vector2 ScreenPointOf(engine::GameObject* part) {
        auto* rect = dynamic_cast<engine::RectTransform*>(part->transform());
        engine::Vector3 c[4];
        rect->GetWorldCorners(c);
        return engine::RectTransformUtility::WorldToScreenPoint(CommonCtrl::UICamera(), (c[0] + c[2]) * 0.5f);
    }
    static engine::Vector2 ScreenPointOf(engine::Component* part) {
        return ScreenPointOf(part->gameObject());
    }
    /// The screen pixel of a board position seen through the scene camera.
    static engine::Vector2 ScreenPointOfWorld(engine::Vector3 p) {
        engine::Vector3 s = CommonCtrl::SceneCamera()->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    /// Taps the part where the player sees it, through the event system.
    void Tap(engine::GameObject* part) {
        ASSERT_NE(part, nullptr);
        engine::EventSystem::Current().QueueTap(ScreenPointOf(part));
        world->Step();
    }
    void Tap(engine::Component* part) {
        ASSERT_NE(part, nullptr);
        Tap(part->gameObject());
    }
    template <class T>
    void Tap(const engine::Handle<T>& part) {
        Tap(part.Get());
    }

    std::unique_ptr<engine::World> world;
};
