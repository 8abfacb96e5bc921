#pragma once
// The real game in a test: the start scene, boot sequence and frame loop on a fixed
// 60 Hz clock, with the player's save in a folder of the test's own. Helpers step
// simulated time, tap UI parts through the event system at their screen position, and
// reach the built screens.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>
#include <memory>
#include <string>

#include "app/GameSetup.h"
#include "battle/GameCtrl.h"
#include "common/TempDir.h"
#include "core/CommonCtrl.h"
#include "core/MessageCtrl.h"
#include "engine/Application.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "player/UserdataCtrl.h"
#include "screens/CelebratePanel.h"
#include "screens/GamePanel.h"
#include "screens/LoadingPanel.h"
#include "screens/PVPPanel.h"
#include "screens/TextFormat.h"
#include "screens/TipPanel.h"
#include "ui/UIPanelCtrl.h"

class ScreenWorld : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        engine::Application::SetPersistentDataPath(dir.str());
        // A fresh folder has no account: the login SDK signs a guest in at start-up.
        engine::Settings::Set("LoginStartAccount", "guest");
        engine::Settings::Set("AdsFill", "always");
        Configure();
        world = std::make_unique<engine::World>();
        world->SetFrameTime(kFrame);
        engine::Screen::SetSize(1080, 2340);
        InstallGame();
        ASSERT_TRUE(LoadStartScene());
    }
    /// Settings of a test's own, applied before the world boots.
    virtual void Configure() {}

    void TearDown() override {
        world->UnloadSceneObjects();
        engine::PlayerPrefs::Close();
        world.reset();
        engine::Settings::Clear();
    }

    void Seconds(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5f); i < n; ++i) world->Step();
    }
    /// Steps until the condition holds; false after the simulated time limit.
    bool Until(const std::function<bool()>& done, float limitSeconds = 30) {
        for (int i = 0, n = static_cast<int>(limitSeconds / kFrame); i < n; ++i) {
            if (done()) return true;
            world->Step();
        }
        return done();
    }
    /// Lets the loading screen sign in, run its bar and enter Ready.
    void BootToReady() {
        ASSERT_TRUE(Until([] { return LoadingPanel::GameStart() && Game() != nullptr; }, 20))
            << "the loading screen never finished";
        world->Step();
        ASSERT_EQ(GameCtrl::Instance()->GameStating(), GameState::Ready);
    }

    /// Opens (or reopens) the main game screen after a test changed the player record.
    static GamePanel* Reopen() {
        UIPanelCtrl::Instance()->OpenPanel(PanelType::GamePanel);
        return Game();
    }
    /// Counts the broadcasts of "OnHandleGameState" by state.
    struct StateWatch {
        std::vector<GameState> seen;
        Delegate<GameState> listener{[this](GameState s) { seen.push_back(s); }};
        StateWatch() { MessageCtrl::AddListen("OnHandleGameState", listener); }
        ~StateWatch() { MessageCtrl::RemoveListener("OnHandleGameState", listener); }
        StateWatch(const StateWatch&) = delete;
        StateWatch& operator=(const StateWatch&) = delete;
        int Count(GameState s) const { return static_cast<int>(std::count(seen.begin(), seen.end(), s)); }
    };

    template <class View> static View* ViewOf(PanelType type) {
        if (!UIPanelCtrl::HasInstance()) return nullptr;
        Base::BaseLogic* logic = UIPanelCtrl::Instance()->GetLogic(type);
        return logic ? dynamic_cast<View*>(logic->UiPanel()) : nullptr;
    }
    static GamePanel* Game() { return ViewOf<GamePanel>(PanelType::GamePanel); }
    static CelebratePanel* Result() { return ViewOf<CelebratePanel>(PanelType::CelebratePanel); }
    static LoadingPanel* ViewOfLoading() { return ViewOf<LoadingPanel>(PanelType::LoadingPanel); }
    static TipPanel* Toast() { return ViewOf<TipPanel>(PanelType::TipPanel); }
    static bool IsOpen(Base::BasePanel* panel) {
        return panel && panel->PanelObj() && panel->PanelObj()->activeInHierarchy();
    }

    /// The screen pixel at the centre of a UI part.
    static engine::Vector2 ScreenPointOf(engine::Component* part) {
        auto* rect = dynamic_cast<engine::RectTransform*>(part->gameObject()->transform());
        engine::Vector3 c[4];
        rect->GetWorldCorners(c);
        engine::Vector3 mid = (c[0] + c[2]) * 0.5f;
        return engine::RectTransformUtility::WorldToScreenPoint(CommonCtrl::UICamera(), mid);
    }
    /// Taps the part where the player sees it, through the event system.
    void Tap(engine::Component* part) {
        ASSERT_NE(part, nullptr);
        engine::EventSystem::Current().QueueTap(ScreenPointOf(part));
        world->Step();
    }
    /// The screen pixel of a board position seen through the scene camera.
    static engine::Vector2 ScreenPointOfWorld(engine::Vector3 p) {
        engine::Vector3 s = CommonCtrl::SceneCamera()->WorldToScreenPoint(p);
        return {s.x, s.y};
    }

    /// Empties both effect channels, so Heard() reports only what follows.
    static void ClearSounds() {
        for (engine::AudioSource* s : {CommonCtrl::ClipAudioSource(), CommonCtrl::BGAudioSource()}) {
            if (!s) continue;
            s->Stop();
            s->SetClip(nullptr);
        }
    }
    /// The clip names on the two effect channels, "Clip,BG" ("" for an empty one).
    static std::string Heard() {
        auto name = [](engine::AudioSource* s) { return s && s->clip() ? s->clip()->name() : std::string(); };
        return name(CommonCtrl::ClipAudioSource()) + "," + name(CommonCtrl::BGAudioSource());
    }

    testing_support::TempDir dir;
    std::unique_ptr<engine::World> world;
};
