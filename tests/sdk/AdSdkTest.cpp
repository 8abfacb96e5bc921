// The simulated advertising SDK: asynchronous loads by fill mode, playback events in
// order, overlay items while shown.

#include <gtest/gtest.h>

#include "engine/Overlay.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "sdk/ads/AdSdk.h"

using namespace sdk::ads;

namespace {

/// Records every callback of every listener kind as one line.
struct Log : IExpressBannerAdListener,
             IExpressBannerInteractionListener,
             IRewardVideoAdListener,
             IRewardAdInteractionListener,
             IFullScreenVideoAdListener,
             IFullScreenVideoAdInteractionListener,
             ISplashAdListener,
             ISplashAdInteractionListener {
    std::vector<std::string> lines;
    // A load answers after its call has returned, so the callbacks park the ad here and a test
    // picks it up to show it.
    std::shared_ptr<ExpressBannerAd> banner;
    std::shared_ptr<RewardVideoAd> reward;
    std::shared_ptr<FullScreenVideoAd> full;
    std::shared_ptr<SplashAd> splash;
    void Add(std::string s) { lines.push_back(std::move(s)); }

    // Only the code is logged; the message is dropped so that expected lines don't depend on its
    // wording.
    void OnError(int code, const std::string& m) override { Add("error " + std::to_string(code)); }
    void OnBannerAdLoad(std::shared_ptr<ExpressBannerAd> ad) override {
        banner = ad;
        Add("banner load");
    }
    // One override serves the listener interfaces that share this signature, so banner, rewarded
    // and full-screen ads all log the same word.
    void OnAdShow() override { Add("show"); }
    void OnAdClicked() override { Add("click"); }
    void OnAdClose() override { Add("close"); }
    void OnAdRemoved() override { Add("removed"); }
    void OnRenderSuccess(float, float) override { Add("render"); }
    void OnRenderFail(int, const std::string&) override { Add("render fail"); }
    void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) override {
        reward = ad;
        Add("reward load");
    }
    // The cached callbacks leave no line, so the expected sequences hold just the load, playback
    // and closing events.
    void OnRewardVideoCached() override {}
    void OnRewardVideoCached(std::shared_ptr<RewardVideoAd>) override {}
    void OnAdVideoBarClick() override {}
    void OnVideoComplete() override { Add("complete"); }
    void OnVideoSkip() override { Add("skip"); }
    void OnVideoError() override { Add("video error"); }
    void OnRewardArrived(bool valid, int, const std::string&) override {
        Add(valid ? "reward" : "no reward");
    }
    void OnFullScreenVideoAdLoad(std::shared_ptr<FullScreenVideoAd> ad) override {
        full = ad;
        Add("full load");
    }
    void OnFullScreenVideoCached() override {}
    void OnFullScreenVideoCached(std::shared_ptr<FullScreenVideoAd>) override {}
    void OnSkippedVideo() override { Add("skipped"); }
    void OnSplashLoadSuccess() override { Add("splash load"); }
    void OnSplashLoadFail(int code, const std::string&) override {
        Add("splash fail " + std::to_string(code));
    }
    void OnSplashRenderSuccess(std::shared_ptr<SplashAd> ad) override {
        splash = ad;
        Add("splash render");
    }
    void OnSplashRenderFail(int, const std::string&) override {}
    void OnAdWillShow() override {}
    // A splash has its own word for being shown, while its closing goes through the shared
    // OnAdClose.
    void OnAdDidShow() override { Add("did show"); }
};

class AdSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings are shared by the whole process, so they are cleared before and after a test to
        // keep one test's fill mode or delays out of the next.
        engine::Settings::Clear();
        // The tests step around these values: 0.6 seconds is past a load, and 2.1 seconds is past
        // the end of a video.
        engine::Settings::Set("AdsLoadDelay", "0.5");
        engine::Settings::Set("AdsVideoSeconds", "2");
        engine::Settings::Set("AdsFullScreenSeconds", "2");
        log = std::make_shared<Log>();
    }
    void TearDown() override {
        // The ads hold the log as their listener: let go of them so both are freed.
        log->banner.reset();
        log->reward.reset();
        log->full.reset();
        log->splash.reset();
        engine::Settings::Clear();
    }
    void Start() {
        SdkConfiguration config;
        config.appId = "5431234";
        // The answer arrives through a callback, so Start steps the world briefly; from then on
        // "init" is the first line of a fresh log.
        AdSdk::Init(config, [this](bool ok, const std::string& m) { log->Add(ok ? "init" : "init failed"); });
        world.StepSeconds(0.1f);
    }
    engine::World world;
    std::shared_ptr<Log> log;
};

} // namespace

TEST_F(AdSdkTest, LoadsAnswerAfterTheDelayByFillMode) {
    Start();
    struct Case {
        const char* fill;
        std::vector<std::string> after;
    } cases[] = {
        {"always", {"init", "reward load"}}, {"error", {"init", "error 40002"}}, {"never", {"init"}}};
    for (const auto& c : cases) {
        engine::Settings::Set("AdsFill", c.fill);
        // Resets the log to one known line, so a size of 1 below means that nothing has answered
        // yet.
        log->lines = {"init"};
        AdSdk::LoadRewardVideoAd({}, log);
        EXPECT_EQ(log->lines.size(), 1u) << c.fill; // never within the call
        world.StepSeconds(0.4f);
        EXPECT_EQ(log->lines.size(), 1u) << c.fill;
        // Brings the total to 0.6 seconds, past the 0.5 second delay. In the "never" case the log
        // must still hold only "init".
        world.StepSeconds(0.2f);
        EXPECT_EQ(log->lines, c.after) << c.fill;
    }
}

TEST_F(AdSdkTest, LoadsBeforeInitFailAndLoadsIgnoreTheTimeScale) {
    AdSdk::LoadExpressBannerAd({}, log);
    // The refusal needs a single step and does not wait for the load delay, but it still comes
    // through the listener.
    world.Step();
    EXPECT_EQ(log->lines, (std::vector<std::string>{"error 40001"}));
    Start();
    // A scale of 0 freezes scaled time, so the banner can arrive only if the load counts unscaled
    // time. A paused game therefore still receives its ads.
    engine::Time::SetTimeScale(0);
    AdSdk::LoadExpressBannerAd({}, log);
    world.StepSeconds(0.6f);
    EXPECT_EQ(log->lines.back(), "banner load");
}

TEST_F(AdSdkTest, RewardedVideoReportsTheRewardBeforeTheClose) {
    Start();
    AdSdk::LoadRewardVideoAd({}, log);
    world.StepSeconds(0.6f);
    ASSERT_TRUE(log->reward);
    log->lines.clear();
    log->reward->SetRewardAdInteractionListener(log);
    log->reward->ShowRewardVideoAd();
    const auto* item = engine::Overlay::Current().FindKind("rewardVideo");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->modal);
    // Halfway through the 2 second video only the show has been reported; the 1.1 seconds that
    // follow carry it past the end.
    world.StepSeconds(1);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"show"}));
    world.StepSeconds(1.1f);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"show", "complete", "reward", "close"}));
    EXPECT_EQ(engine::Overlay::Current().FindKind("rewardVideo"), nullptr);
    log->reward->ShowRewardVideoAd(); // shown once only
    world.StepSeconds(3);
    // Still the four lines of the first showing: the repeated call reports neither a show nor an
    // error.
    EXPECT_EQ(log->lines.size(), 4u);
}

TEST_F(AdSdkTest, ClosingARewardedVideoEarlyForfeitsTheReward) {
    Start();
    AdSdk::LoadRewardVideoAd({}, log);
    world.StepSeconds(0.6f);
    log->lines.clear();
    log->reward->SetRewardAdInteractionListener(log);
    log->reward->ShowRewardVideoAd();
    world.Step();
    int id = log->reward->overlayId();
    // The press comes after one step, long before the 2 seconds are over.
    EXPECT_TRUE(engine::Overlay::Current().PressButton(id, "close"));
    world.StepSeconds(3);
    // An early close skips both "complete" and the reward callback; there is not even a "no
    // reward" line, so a caller has to treat a close without a reward as forfeited.
    EXPECT_EQ(log->lines, (std::vector<std::string>{"show", "close"}));
}

TEST_F(AdSdkTest, FullScreenVideoCompletesThenClosesAndDisposeSilencesIt) {
    Start();
    AdSdk::LoadFullScreenVideoAd({}, log);
    world.StepSeconds(0.6f);
    log->lines.clear();
    log->full->SetFullScreenVideoAdInteractionListener(log);
    log->full->ShowFullScreenVideoAd();
    world.StepSeconds(2.1f);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"show", "complete", "close"}));

    AdSdk::LoadFullScreenVideoAd({}, log);
    world.StepSeconds(0.6f);
    log->lines.clear();
    log->full->SetFullScreenVideoAdInteractionListener(log);
    log->full->ShowFullScreenVideoAd();
    world.Step();
    // Disposing in mid-play removes the overlay item and ends the callbacks: the log stops at
    // "show", without a "close" to wait for.
    log->full->Dispose();
    world.StepSeconds(3);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"show"}));
    EXPECT_TRUE(engine::Overlay::Current().items().empty());
}

TEST_F(AdSdkTest, SplashTimesOutWhenTheLoadIsSlowerThanTheTimeout) {
    Start();
    // The setting is in seconds and the timeout argument in milliseconds, so a 4 second load loses
    // against 3.5 seconds and has failed by 3.6.
    engine::Settings::Set("AdsLoadDelay", "4");
    AdSdk::LoadSplashAd({}, log, 3500);
    world.StepSeconds(3.6f);
    EXPECT_EQ(log->lines.back(), "splash fail 40003");
    engine::Settings::Set("AdsLoadDelay", "0.2");
    AdSdk::LoadSplashAd({}, log, 3500);
    // With a delay of 0.2 the same timeout is never reached, and the render callback has stored
    // the splash.
    world.StepSeconds(0.3f);
    ASSERT_TRUE(log->splash);
    log->splash->SetSplashInteractionListener(log);
    log->splash->ShowSplashAd();
    world.Step();
    EXPECT_EQ(log->lines.back(), "did show");
    EXPECT_TRUE(engine::Overlay::Current().PressButton(log->splash->overlayId(), "skip"));
    // Read without a step in between, so the close is reported inside PressButton itself.
    EXPECT_EQ(log->lines.back(), "close");
}

TEST_F(AdSdkTest, BannerShowsAtTheBottomUntilDisposed) {
    Start();
    AdSlot slot;
    // The width is 1080 / 420 * 160, about 411.4, and the height a fifth of it, about 82.3. The
    // overlay multiplies by 420 / 160 = 2.625 again, which gives the 1080 by 216 expected below.
    slot.expressWidth = 1080 / 420.0f * 160;
    slot.expressHeight = slot.expressWidth / 250 * 50;
    AdSdk::LoadExpressBannerAd(slot, log);
    world.StepSeconds(0.6f);
    ASSERT_TRUE(log->banner);
    log->banner->SetExpressInteractionListener(log);
    // Counted from the top, 2140 plus the height of 216 would reach 2356, beyond 2340; the item is
    // expected at y 0, flush with the bottom edge.
    log->banner->ShowExpressAd(0, 2340 - 200);
    world.Step();
    const auto* item = engine::Overlay::Current().FindKind("banner");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->modal);
    EXPECT_NEAR(item->rect.width, 1080, 0.5f);
    EXPECT_NEAR(item->rect.height, 216, 0.5f);
    EXPECT_EQ(item->rect.y, 0);
    EXPECT_EQ(log->lines.back(), "show");
    log->banner->Dispose();
    // The strip is gone as soon as Dispose returns, with no step needed.
    EXPECT_EQ(engine::Overlay::Current().FindKind("banner"), nullptr);
}

TEST_F(AdSdkTest, StandInsReadAsTestAdsWithTheirButtonsClearOfTheTitleAndOfEachOther) {
    // Kept open after their end, so a finished video shows its close button beside skip.
    engine::Settings::Set("AdsAutoClose", "false");
    Start();
    AdSlot slot;
    slot.codeId = "900000007";
    AdSdk::LoadSplashAd(slot, log, 3500);
    AdSdk::LoadRewardVideoAd(slot, log);
    AdSdk::LoadFullScreenVideoAd(slot, log);
    world.StepSeconds(0.6f);
    ASSERT_TRUE(log->splash && log->reward && log->full);
    // No interaction listeners are set on these three ads, because the test looks only at their
    // overlay items and not at the log.
    log->splash->ShowSplashAd();
    log->reward->ShowRewardVideoAd();
    log->full->ShowFullScreenVideoAd();
    world.StepSeconds(2.1f);
    ASSERT_EQ(engine::Overlay::Current().FindKind("fullScreenVideo")->buttons.size(), 2u);
    // Two rectangles are apart when one ends before the other begins on either axis. Touching
    // edges count as apart: x 0 with width 100 beside x 100 passes.
    auto apart = [](const engine::Rect& a, const engine::Rect& b) {
        return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
    };
    for (const char* kind : {"splash", "rewardVideo", "fullScreenVideo"}) {
        SCOPED_TRACE(kind);
        const engine::OverlayItem* item = engine::Overlay::Current().FindKind(kind);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->background.a, 1) << "opaque: the game does not read through";
        EXPECT_NE(item->body.find("Test ad"), std::string::npos);
        EXPECT_NE(item->body.find("900000007"), std::string::npos);
        ASSERT_FALSE(item->buttons.empty());
        for (const auto& b : item->buttons) {
            // The title runs along the top; the buttons keep to the bottom fifth.
            EXPECT_GE(b.rect.y, item->rect.y) << b.id;
            // With y growing upwards, the limit is a fifth of the height above the item's lower
            // edge: for an item at y 0 and 2340 high, a button's top may reach 468.
            EXPECT_LE(b.rect.y + b.rect.height, item->rect.y + item->rect.height * 0.2f) << b.id;
            EXPECT_GE(b.rect.x, item->rect.x) << b.id;
            for (const auto& other : item->buttons)
                if (&other != &b) EXPECT_TRUE(apart(b.rect, other.rect)) << b.id << " covers " << other.id;
        }
    }

    // The banner's strip holds one block of text: no headline to collide with it.
    slot.mediation.allowShowCloseBtn = true;
    slot.expressWidth = 1080 / 420.0f * 160;
    slot.expressHeight = slot.expressWidth / 250 * 50;
    AdSdk::LoadExpressBannerAd(slot, log);
    world.StepSeconds(0.6f);
    ASSERT_TRUE(log->banner);
    log->banner->ShowExpressAd(0, 2340 - 200);
    // Looked up without a step, so the item has to exist once ShowExpressAd returns.
    const engine::OverlayItem* banner = engine::Overlay::Current().FindKind("banner");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->title.empty());
    // The whole text is compared, so the slot's codeId must follow the label on a second line of
    // the body.
    EXPECT_EQ(banner->body, "Test ad · Banner\nslot 900000007");
}
