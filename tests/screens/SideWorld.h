#pragma once
// The real game in a test, for the popups around the board: the GameWorld fixture with
// ads that fill at once and play for one second and a recording vibrator. Helpers
// record the sounds played and the messages broadcast, and reach the main screen's
// parts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameWorld.h"
#include "app/GameSetup.h"
#include "battle/GameCtrl.h"
#include "battle/RegionItem.h"
#include "common/TempDir.h"
#include "core/CommonCtrl.h"
#include "core/MessageCtrl.h"
#include "engine/AndroidBridge.h"
#include "engine/Application.h"
#include "engine/AudioBackend.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Browser.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "player/UserdataCtrl.h"
#include "screens/GamePanel.h"
#include "screens/LoadingPanel.h"
#include "ui/UIPanelCtrl.h"

class SideWorld : public GameWorld {
protected:
    void Configure() override {
        engine::Settings::Set("AdsLoadDelay", "0.1");
        engine::Settings::Set("AdsVideoSeconds", "1");
    }
    void BeforeInstall() override {
        auto activity = std::make_shared<engine::FakeAndroidActivity>();
        activity->services["vibrator"] = vibrator;
        engine::AndroidBridge::SetCurrentActivity(activity);
    }
    void AfterStartScene() override { engine::AudioBackend::Set(audio); }

    /// Lets the loading screen sign in and run its bar, so the game stands in Ready
    /// with the main screen open.
    void BootToReady() {
        ASSERT_TRUE(
            Until([] { return LoadingPanel::GameStart() && ViewOf<GamePanel>(PanelType::GamePanel); }, 20))
            << "the loading screen never finished";
        Seconds(0.5f);
        ASSERT_EQ(GameCtrl::Instance()->GameStating(), GameState::Ready);
    }

    /// A part of the main game screen by its registry name.
    template <class T = engine::GameObject>
    static T* GamePart(const std::string& name) {
        GamePanel* game = ViewOf<GamePanel>(PanelType::GamePanel);
        return game && game->Container() ? game->Container()->Get<T>(name) : nullptr;
    }
    /// Opens a panel the way its shortcut does and lets the opening animation finish.
    template <class View>
    View* Open(PanelType type) {
        UIPanelCtrl::Instance()->OpenPanel(type);
        Seconds(0.6f);
        return ViewOf<View>(type);
    }

    /// Taps the top-left corner, the dimmed background of a centred popup (the bottom
    /// edge carries the banner advertisement while a popup is open).
    void TapBackground() {
        engine::EventSystem::Current().QueueTap({60, 2280});
        world->Step();
    }
    /// Closes the open popup by its close button, then by the background, and each time
    /// expects it shut with these clips and the board touchable again; reopens it in
    /// between through the main screen's shortcut.
    template <class Part>
    void ExpectClosesBothWays(Base::BasePanel* panel, const Part& closeBtn, const std::string& shortcut,
                              const std::vector<std::string>& clips) {
        for (int way = 0; way < 2; ++way) {
            if (way == 0)
                Tap(closeBtn);
            else
                TapBackground();
            EXPECT_FALSE(RegionItem::IsOverUI());
            Seconds(0.5f);
            EXPECT_FALSE(IsOpen(panel)) << way;
            EXPECT_EQ(TakeClips(), clips) << way;
            Tap(GamePart<engine::Button>(shortcut));
            Seconds(0.6f);
            ASSERT_TRUE(IsOpen(panel));
            TakeSounds();
        }
    }

    /// The sprite name an image shows.
    static std::string SpriteOf(engine::Component* part) {
        auto* image = part ? part->gameObject()->GetComponent<engine::Image>() : nullptr;
        return image && image->sprite() ? image->sprite()->name() : "";
    }
    template <class T>
    static std::string SpriteOf(const engine::Handle<T>& part) {
        return SpriteOf(part.Get());
    }

    /// Sounds started since the last call, by clip name, in order; with the effect
    /// channels' pauses and stops, and the music channel's, as "pause:<channel>" etc.
    std::vector<std::string> TakeSounds() {
        std::vector<std::string> out;
        out.swap(audio->events);
        return out;
    }
    std::vector<std::string> TakeClips() {
        std::vector<std::string> out;
        for (const auto& e : TakeSounds())
            if (e.find(':') == std::string::npos) out.push_back(e);
        return out;
    }

    /// Counts broadcasts of a message without payload.
    int* CountMessage(const std::string& name) {
        auto counter = std::make_shared<int>(0);
        counters.push_back(counter);
        watched += MessageCtrl::AddListen(name, MessageCtrl::CallBack([counter] { ++*counter; }));
        return counter.get();
    }

    /// Records the tips shown from now on.
    std::vector<std::string>* WatchTips() {
        auto list = std::make_shared<std::vector<std::string>>();
        tipLists.push_back(list);
        watched += MessageCtrl::AddListen<std::string>(
            "OnHandleTipMessage", Delegate<std::string>([list](std::string t) { list->push_back(t); }));
        return list.get();
    }
    /// Units of the id on the saved board.
    static int UnitsOnBoard(int id) {
        int n = 0;
        for (int v : UserdataCtrl::Instance()->MonsterArr())
            n += v == id;
        return n;
    }

    struct AudioLog : engine::AudioBackend {
        void OnPlay(engine::AudioSource&, const engine::AudioClip& clip, float) override {
            events.push_back(clip.name());
        }
        void OnPause(engine::AudioSource& s) override { events.push_back("pause:" + s.gameObject()->name()); }
        void OnResume(engine::AudioSource& s) override {
            events.push_back("resume:" + s.gameObject()->name());
        }
        void OnStop(engine::AudioSource& s) override { events.push_back("stop:" + s.gameObject()->name()); }
        std::vector<std::string> events;
    };

    std::shared_ptr<engine::RecordingVibrator> vibrator = std::make_shared<engine::RecordingVibrator>();
    std::shared_ptr<AudioLog> audio = std::make_shared<AudioLog>();
    std::vector<std::shared_ptr<int>> counters;
    std::vector<std::shared_ptr<std::vector<std::string>>> tipLists;
    engine::Subscriptions watched; // the counters and tip lists above, ended with the fixture
};
