#pragma once
// The real game in a test, for the main screen, the loading screen and the result: the
// GameWorld fixture with helpers that reach those screens, watch the game state and
// listen to the two effect channels.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameWorld.h"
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

class ScreenWorld : public GameWorld {
protected:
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
        engine::Subscription listening = MessageCtrl::AddListen("OnHandleGameState", listener);
        StateWatch() = default;
        StateWatch(const StateWatch&) = delete;
        StateWatch& operator=(const StateWatch&) = delete;
        int Count(GameState s) const { return static_cast<int>(std::count(seen.begin(), seen.end(), s)); }
    };

    static GamePanel* Game() { return ViewOf<GamePanel>(PanelType::GamePanel); }
    static CelebratePanel* Result() { return ViewOf<CelebratePanel>(PanelType::CelebratePanel); }
    static LoadingPanel* ViewOfLoading() { return ViewOf<LoadingPanel>(PanelType::LoadingPanel); }
    static TipPanel* Toast() { return ViewOf<TipPanel>(PanelType::TipPanel); }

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
};
