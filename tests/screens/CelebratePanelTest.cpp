// The result screen: the wheel's sectors, the claim through a rewarded advertisement,
// the decline, and a bonus paid exactly once whatever the advertisement does.

#include <gtest/gtest.h>

#include "battle/RegionCtrl.h"
#include "engine/Overlay.h"
#include "screens/PanelParts.h"
#include "screens/ScreenWorld.h"

namespace {

using PanelParts::IsShown;

// Each fixture test boots the world to the ready state, ends a battle through Show, and then
// drives the returned panel with taps, direct handler calls and simulated time. Payments are
// checked against gold read beforehand plus stopNum times the battle's gold, while a StateWatch
// created after Show counts the Ready states that follow. Tests of single payment go on running
// the world after the screen has gone, so that a late second reward would be noticed.
class ResultScreenTest : public ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        BootToReady();
    }
    /// The end of a battle as the board shows it: the screen opens, then learns the winner.
    CelebratePanel* Show(int battleGold, MonsterType winner) {
        // The battle's gold is in place before the panel opens, because it is the base of the
        // bonus: 10 gold with a multiplier of 4 gives 40.
        RegionCtrl::Instance()->SetDropGold(battleGold);
        UIPanelCtrl::Instance()->OpenPanel(PanelType::CelebratePanel);
        MessageCtrl::BroadMessage("OnHandleGameOver", winner);
        world->Step();
        return Result();
    }
    static bool Playing(const std::vector<engine::Handle<engine::ParticleSystem>>& list) {
        // One running system is enough, and an empty handle is skipped before it is used.
        // EXPECT_FALSE on this therefore demands that the whole list is silent, which an empty
        // list also satisfies.
        for (const auto& p : list)
            if (p.Get() && p.Get()->isPlaying()) return true;
        return false;
    }
};

TEST(ResultWheelTest, SectorsByAngle) {
    struct Case {
        float angle;
        // The angles lie close to both sides of the sector edges: 65 still gives 4 and 67 already
        // gives 3. The sector worth 5 runs across zero, from 340 through 359.9 and 0 up to 20. The
        // exact edges are left open.
        int expected;
    } cases[] = {{0, 5},   {20, 5},  {23, 3},  {26, 4},  {65, 4},  {67, 3},  {70, 2},
                 {109, 2}, {115, 3}, {154, 3}, {160, 2}, {199, 2}, {205, 4}, {243, 4},
                 {250, 2}, {290, 2}, {295, 3}, {332, 3}, {336, 3}, {340, 5}, {359.9f, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(CelebratePanel::StopNumOfAngle(c.angle, 3), c.expected) << c.angle;
}

TEST_F(ResultScreenTest, TheWheelTurnsAndTheLabelShowsTheBonus) {
    CelebratePanel* result = Show(10, MonsterType::Enemy);
    EXPECT_EQ(result->goldNumText.Get()->text(), "10");
    std::set<int> seen;
    // The label is compared after every step, so text and multiplier may not drift apart even for
    // one frame. The set drops repeats, so the last check is about which multipliers appeared, not
    // their order or frequency.
    for (int i = 0; i < 200; ++i) {
        world->Step();
        seen.insert(result->stopNum);
        EXPECT_EQ(result->circleGoldText.Get()->text(), "+" + std::to_string(result->stopNum * 10));
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5})) << "a whole turn passes every multiplier";
}

TEST_F(ResultScreenTest, ClaimingPaysTheFrozenBonusOnceAndPreparesTheNextBattle) {
    CelebratePanel* result = Show(10, MonsterType::Enemy);
    Seconds(0.5f);
    auto* user = UserdataCtrl::Instance();
    float gold = user->GoldCost();
    StateWatch watch;
    auto& events = engine::EventSystem::Current();
    // Both taps are queued before the single step, so the second reaches a panel that has just
    // accepted the first.
    events.QueueTap(ScreenPointOf(result->claimBtn.Get()));
    events.QueueTap(ScreenPointOf(result->claimBtn.Get()));
    world->Step();
    // The bonus can be computed only after the claim, since the wheel turns until then and stopNum
    // may still change.
    int bonus = result->stopNum * 10;
    EXPECT_TRUE(result->stop);
    float angle = result->rotateValue;
    ASSERT_TRUE(Until([&] { return !IsOpen(Result()); }, 20));
    EXPECT_FLOAT_EQ(result->rotateValue, angle) << "frozen from the claim on";
    EXPECT_FLOAT_EQ(user->GoldCost(), gold + static_cast<float>(bonus));
    EXPECT_EQ(watch.Count(GameState::Ready), 1);
    // The extra time gives a repeated reward or a second Ready the chance to arrive before the
    // same totals are checked again.
    Seconds(6.0f);
    EXPECT_FLOAT_EQ(user->GoldCost(), gold + static_cast<float>(bonus));
    EXPECT_EQ(watch.Count(GameState::Ready), 1);
}

TEST_F(ResultScreenTest, ALateRewardAfterDecliningIsPaidOnceWithoutASecondBattle) {
    // A video of 4 seconds is still running when the decline comes 2.1 seconds after the tap, and
    // it ends well within the 8 seconds waited later.
    engine::Settings::Set("AdsVideoSeconds", "4");
    CelebratePanel* result = Show(10, MonsterType::Enemy);
    auto* user = UserdataCtrl::Instance();
    float gold = user->GoldCost();
    StateWatch watch;
    Tap(result->claimBtn.Get());
    int bonus = result->stopNum * 10;
    EXPECT_FALSE(IsShown(result->noBtn.Get()));
    Seconds(2.1f);
    // The advertisement is still playing; the screen goes first (twice asked).
    result->OnHandleNoBtn();
    result->OnHandleNoBtn();
    // Two declines prepare one battle, and declining pays nothing by itself; the gold must wait
    // for the reward.
    EXPECT_EQ(watch.Count(GameState::Ready), 1);
    EXPECT_FLOAT_EQ(user->GoldCost(), gold);
    Seconds(8.0f);
    EXPECT_FLOAT_EQ(user->GoldCost(), gold + static_cast<float>(bonus)) << "the watched advertisement pays";
    EXPECT_EQ(watch.Count(GameState::Ready), 1);
    EXPECT_FALSE(IsOpen(Result()));
}

TEST_F(ResultScreenTest, ARewardAfterTheScreenClosedOtherwiseIsPaidOnceWithoutABattle) {
    engine::Settings::Set("AdsVideoSeconds", "3");
    CelebratePanel* result = Show(6, MonsterType::Enemy);
    float gold = UserdataCtrl::Instance()->GoldCost();
    StateWatch watch;
    Tap(result->claimBtn.Get());
    int bonus = result->stopNum * 6;
    // Closing through the controller goes round the decline handler. The reward is still paid, but
    // no Ready may follow, so paying must not depend on the screen or start a battle by itself.
    UIPanelCtrl::Instance()->ClosePanel(PanelType::CelebratePanel);
    Seconds(6.0f);
    EXPECT_FLOAT_EQ(UserdataCtrl::Instance()->GoldCost(), gold + static_cast<float>(bonus));
    EXPECT_EQ(watch.Count(GameState::Ready), 0);
}

TEST_F(ResultScreenTest, AClaimAfterAClosedOrUnreadyVideoTriesAgainAndPaysOnce) {
    CelebratePanel* result = Show(10, MonsterType::Enemy);
    float gold = UserdataCtrl::Instance()->GoldCost();
    StateWatch watch;
    Tap(result->claimBtn.Get());
    // This amount, fixed at the first claim, is also the one expected after the retries: the wheel
    // must not move on when a video is closed early.
    int bonus = result->stopNum * 10;
    world->Step();
    // The player closes the video before its end: no reward, the screen stays.
    const engine::OverlayItem* video = engine::Overlay::Current().FindKind("rewardVideo");
    ASSERT_NE(video, nullptr);
    auto close = std::find_if(video->buttons.begin(), video->buttons.end(),
                              [](const engine::OverlayButton& b) { return b.id == "close"; });
    ASSERT_NE(close, video->buttons.end());
    close->onClick();
    world->Step();
    EXPECT_TRUE(IsOpen(Result()));
    // At once the next video is still loading: the tip, and the button stays alive.
    result->OnHandleClaimBtn();
    ASSERT_TRUE(IsOpen(Toast()));
    EXPECT_EQ(Toast()->tipText.Get()->text(), "广告还在准备中!");
    // The wait gives the next video time to load; without it the press would meet the same tip
    // again.
    Seconds(1.0f);
    result->OnHandleClaimBtn();
    world->Step();
    ASSERT_NE(engine::Overlay::Current().FindKind("rewardVideo"), nullptr) << "the third press plays a video";
    result->OnHandleClaimBtn(); // a press while it plays starts nothing more
    ASSERT_TRUE(Until([&] { return !IsOpen(Result()); }, 20));
    EXPECT_FLOAT_EQ(UserdataCtrl::Instance()->GoldCost(), gold + static_cast<float>(bonus));
    EXPECT_EQ(watch.Count(GameState::Ready), 1);
    // The handler is called once more on the closed screen, where it must neither pay nor prepare
    // another battle.
    result->OnHandleClaimBtn();
    Seconds(8.0f);
    EXPECT_FLOAT_EQ(UserdataCtrl::Instance()->GoldCost(), gold + static_cast<float>(bonus)) << "paid once";
    EXPECT_EQ(watch.Count(GameState::Ready), 1);
}

class ResultWithoutAdsTest : public ResultScreenTest {
    void Configure() override { engine::Settings::Set("AdsFill", "never"); }
};

TEST_F(ResultWithoutAdsTest, NoAdvertisementFreezesTheWheelAndNoStillCloses) {
    // With 0 gold any multiplier gives a bonus of 0.
    CelebratePanel* result = Show(0, MonsterType::Enemy);
    float gold = UserdataCtrl::Instance()->GoldCost();
    Tap(result->claimBtn.Get());
    EXPECT_TRUE(result->stop);
    ASSERT_TRUE(IsOpen(Toast()));
    EXPECT_EQ(Toast()->tipText.Get()->text(), "广告还在准备中!");
    // The decline button is checked on both sides of its delay: still hidden after 1 second, shown
    // after 2.1. The failed claim must not keep it away, or the player could not leave.
    Seconds(1.0f);
    EXPECT_FALSE(IsShown(result->noBtn.Get()));
    Seconds(1.1f);
    ASSERT_TRUE(IsShown(result->noBtn.Get()));
    // The watch starts just before the decline, so the one Ready it counts belongs to that tap.
    StateWatch watch;
    Tap(result->noBtn.Get());
    Seconds(0.3f);
    EXPECT_FALSE(IsOpen(Result()));
    EXPECT_EQ(watch.Count(GameState::Ready), 1);
    EXPECT_FLOAT_EQ(UserdataCtrl::Instance()->GoldCost(), gold);
    EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Ready);
}

TEST_F(ResultScreenTest, DefeatShowsFailWithoutFireworksAndCoinsBurstEitherWay) {
    CelebratePanel* result = Show(5, MonsterType::Boss);
    EXPECT_FALSE(result->winObj.Get()->activeSelf());
    EXPECT_TRUE(result->failObj.Get()->activeSelf());
    EXPECT_FALSE(Playing(result->winParticleArr));
    // The coins are silent here only because their burst comes later; by 0.9 seconds they must
    // play, even after a defeat.
    EXPECT_FALSE(Playing(result->particleArr));
    Seconds(0.9f);
    EXPECT_TRUE(Playing(result->particleArr));
    // A second result on the same open panel must switch both objects over, not just add the
    // winning one.
    result->OnHandleGameOver(MonsterType::Enemy);
    EXPECT_TRUE(result->winObj.Get()->activeSelf());
    EXPECT_FALSE(result->failObj.Get()->activeSelf());
    EXPECT_TRUE(Playing(result->winParticleArr));
}

TEST_F(ResultScreenTest, TheRatingPromptFollowsOnlyWhenItIsDue) {
    auto* user = UserdataCtrl::Instance();
    // Game count 2 before this result: the screen counts it to 3, a rating day.
    user->UserData.gameCount = 2;
    // Starting from zero makes the last check meaningful: a nonzero value shows that the prompt's
    // time was recorded.
    user->UserData.rateTimestamp = 0;
    CelebratePanel* result = Show(0, MonsterType::Enemy);
    Seconds(2.1f);
    Tap(result->noBtn.Get());
    Seconds(0.3f);
    EXPECT_NE(UIPanelCtrl::Instance()->GetLogic(PanelType::RatePanel), nullptr);
    EXPECT_NE(user->UserData.rateTimestamp, 0);
}

TEST_F(ResultScreenTest, NoRatingPromptWhenNotDue) {
    // The result raises this count to 1, which is not a rating day, so the same decline must close
    // without a prompt.
    UserdataCtrl::Instance()->UserData.gameCount = 0;
    CelebratePanel* result = Show(0, MonsterType::Enemy);
    Seconds(2.1f);
    Tap(result->noBtn.Get());
    Seconds(0.3f);
    EXPECT_EQ(UIPanelCtrl::Instance()->GetLogic(PanelType::RatePanel), nullptr);
}

} // namespace
