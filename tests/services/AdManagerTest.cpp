// The advertising facade over the simulated SDK: start-up loads, the splash, banner
// show/hide races, rewarded and full-screen videos.

#include <gtest/gtest.h>

#include "core/MessageCtrl.h"
#include "engine/Debug.h"
#include "engine/Overlay.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "services/ADManager.h"
#include "services/ADManagerListeners.h"

namespace {

class AdManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::Clear();
        engine::Settings::Set("AdsLoadDelay", "0.5");
        engine::Settings::Set("AdsSplashSeconds", "3");
        engine::Settings::Set("AdsVideoSeconds", "2");
        engine::Settings::Set("AdsFullScreenSeconds", "2");
        world = std::make_unique<engine::World>();
        ADManager::SetGameStartQuery([this] { return gameStarted; });
    }
    void TearDown() override {
        world.reset();
        engine::Settings::Clear();
    }
    ADManager& Ads() { return *ADManager::Instance(); }
    /// Starts the manager and lets the splash play out and every preload arrive.
    void StartAndSettle() {
        Ads();
        world->StepSeconds(0.1f); // Start, SDK start
        world->StepSeconds(4.5f); // splash 0.5 + 3 s, loads 0.5 s after their request
    }
    int Banners() {
        int n = 0;
        for (const auto& i : engine::Overlay::Current().items())
            n += i.kind == "banner";
        return n;
    }

    bool gameStarted = false;
    std::unique_ptr<engine::World> world;
};

} // namespace

TEST_F(AdManagerTest, StartUpShowsTheSplashWhichPausesTimeAndPreloadsEverything) {
    engine::LogCapture log;
    Ads();
    world->StepSeconds(0.1f);
    EXPECT_TRUE(log.Contains("ad sdk init: true init success"));
    world->StepSeconds(0.55f);
    ASSERT_TRUE(Ads().splashAd);
    EXPECT_NE(engine::Overlay::Current().FindKind("splash"), nullptr);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    float frozen = engine::Time::time();
    world->StepSeconds(2.9f);
    EXPECT_EQ(engine::Time::time(), frozen); // scaled time stands still under the splash
    world->StepSeconds(0.1f);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(Ads().splashAd);
    world->StepSeconds(1);
    EXPECT_EQ(sdk::ads::AdSdk::loadCount(), 4);
    EXPECT_TRUE(Ads().mExpressBannerAd);
    EXPECT_TRUE(Ads().rewardAd);
    EXPECT_TRUE(Ads().fullScreenVideoAd);
    EXPECT_EQ(Banners(), 0); // the banner preload stays hidden
}

TEST_F(AdManagerTest, ASplashAfterTheLoadingScreenIsNeverShown) {
    gameStarted = true;
    Ads();
    world->StepSeconds(1);
    EXPECT_EQ(engine::Overlay::Current().FindKind("splash"), nullptr);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(AdManagerTest, BannerShowHideRaces) {
    StartAndSettle();
    int loads = sdk::ads::AdSdk::loadCount();
    Ads().ShowBanner(true);
    Ads().ShowBanner(true);
    world->Step();
    EXPECT_EQ(Banners(), 1);
    EXPECT_EQ(sdk::ads::AdSdk::loadCount(), loads); // the preloaded banner was used
    Ads().ShowBanner(false);
    EXPECT_EQ(Banners(), 0);
    EXPECT_FALSE(Ads().mExpressBannerAd);
    Ads().ShowBanner(false); // only records
    Ads().ShowBanner(true);  // loads a fresh one, displayed as soon as it arrives
    EXPECT_EQ(sdk::ads::AdSdk::loadCount(), loads + 1);
    world->StepSeconds(0.6f);
    EXPECT_EQ(Banners(), 1);
    Ads().ShowBanner(false);
    Ads().ShowBanner(true);
    Ads().ShowBanner(false); // hidden before the load arrives: stays hidden
    world->StepSeconds(0.6f);
    EXPECT_EQ(Banners(), 0);
    EXPECT_TRUE(Ads().mExpressBannerAd);
}

TEST_F(AdManagerTest, ABannerShownWhileThePreloadIsPendingLeavesOneBanner) {
    Ads();
    gameStarted = true; // no splash, so the preload is asked for at once
    world->StepSeconds(0.1f);
    Ads().ShowBanner(true); // the hidden preload has not arrived: a second load
    world->StepSeconds(1);
    EXPECT_EQ(Banners(), 1);
    Ads().ShowBanner(false);
    EXPECT_EQ(Banners(), 0);
}

TEST_F(AdManagerTest, RewardedVideoNotReadyShowsTheTipAndNeverRewards) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    std::vector<std::string> tips;
    kept += MessageCtrl::AddListen<std::string>(
        "OnHandleTipMessage", Delegate<std::string>([&](std::string t) { tips.push_back(t); }));
    int rewards = 0;
    Ads().ShowRewardVideo(CallBack([&] { ++rewards; }));
    EXPECT_EQ(tips, (std::vector<std::string>{"广告还在准备中!"}));
    world->StepSeconds(5);
    EXPECT_TRUE(Ads().rewardAd); // a new load started
    EXPECT_EQ(rewards, 0);
}

TEST_F(AdManagerTest, RewardArrivesBeforeTheCloseAndTheNextVideoLoads) {
    StartAndSettle();
    std::vector<std::string> order;
    Ads().ShowRewardVideo(CallBack([&] {
        order.push_back(engine::Overlay::Current().FindKind("rewardVideo") ? "reward on screen"
                                                                           : "reward after close");
    }));
    world->StepSeconds(2.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"reward on screen"}));
    EXPECT_FALSE(Ads().videoCallBack);
    EXPECT_FALSE(Ads().rewardAd); // closed: loading the next
    world->StepSeconds(0.6f);
    EXPECT_TRUE(Ads().rewardAd);
    EXPECT_EQ(order.size(), 1u);
}

TEST_F(AdManagerTest, InterstitialCallsBackExactlyOnce) {
    int calls = 0;
    Ads().ShowInterstitial(CallBack([&] { ++calls; })); // none ready: at once
    EXPECT_EQ(calls, 1);
    StartAndSettle();
    ASSERT_TRUE(Ads().fullScreenVideoAd);
    Ads().ShowInterstitial(CallBack([&] { ++calls; }));
    world->StepSeconds(2.2f);
    EXPECT_EQ(calls, 2);
    // An SDK that reports both complete and close for one showing still calls back once.
    world->StepSeconds(0.6f);
    ASSERT_TRUE(Ads().fullScreenVideoAd);
    Ads().ShowInterstitial(CallBack([&] { ++calls; }));
    engine::LogCapture log;
    Ads().fullScreenAdInteractionListener->OnVideoComplete();
    Ads().fullScreenAdInteractionListener->OnAdClose();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"video complete", "the ad close"}));
}

TEST_F(AdManagerTest, ASplashRemovedWithTheManagerGivesTheTimeScaleBack) {
    Ads();
    world->StepSeconds(0.7f);
    ASSERT_EQ(engine::Time::timeScale(), 0);
    engine::Object::DestroyImmediate(Ads().gameObject());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(engine::Overlay::Current().FindKind("splash"), nullptr);
}

TEST_F(AdManagerTest, ListenersOutliveTheManagerSafely) {
    StartAndSettle();
    auto listener = Ads().fullScreenAdInteractionListener;
    Ads().ShowRewardVideo(CallBack([] {}));
    engine::Object::DestroyImmediate(Ads().gameObject());
    listener->OnHandleDone(); // the manager is gone: nothing
    world->StepSeconds(3);
    EXPECT_TRUE(engine::Overlay::Current().items().empty());
}

TEST_F(AdManagerTest, AManagerPlacedInTheSceneIsTheInstanceEvenWhenInactive) {
    auto* go = engine::GameObject::Create("Main");
    auto* placed = go->AddComponent<ADManager>();
    go->SetActive(false); // the scene search finds inactive objects no more
    EXPECT_EQ(ADManager::Instance(), placed);
    EXPECT_EQ(world->roots().size(), 1u) << "no second manager object";
}
