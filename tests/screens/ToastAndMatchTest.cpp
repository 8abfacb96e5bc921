// The tip toast and the match banner.

#include <gtest/gtest.h>

#include "battle/RegionCtrl.h"
#include "screens/ScreenWorld.h"

namespace {

// Runs the tip toast and the match banner in the booted game, stepping time to just before and
// just after their expected end. Say opens the tip panel before it broadcasts the text, because a
// broadcast that meets no listener only logs an error. The banner tests read the game state and
// PVPState afterwards to tell whether a match was prepared.
class ToastAndMatchTest : public ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        BootToReady();
    }
    static void Say(const std::string& text) {
        UIPanelCtrl::Instance()->OpenPanel(PanelType::TipPanel);
        MessageCtrl::BroadMessage("OnHandleTipMessage", text);
    }
};

TEST_F(ToastAndMatchTest, ASecondToastRestartsFromTheStartAndClosesLater) {
    Say("one");
    TipPanel* toast = Toast();
    ASSERT_TRUE(IsOpen(toast));
    Seconds(1.0f);
    EXPECT_LT(toast->tipGroup.Get()->alpha(), 1.0f);
    Say("two");
    EXPECT_EQ(toast->tipText.Get()->text(), "two");
    EXPECT_FLOAT_EQ(toast->tipGroup.Get()->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(toast->tipTrans.Get()->anchoredPosition().y, 200.0f);
    // The toast lasts between 2.0 and 2.2 seconds. Now 3 seconds have passed since the first and 2
    // since the second, so a leftover timer of the first would already have closed the panel.
    Seconds(2.0f);
    EXPECT_TRUE(IsOpen(toast)) << "the first toast's end does not close the second";
    Seconds(0.2f);
    EXPECT_FALSE(IsOpen(toast));
    EXPECT_NEAR(toast->tipTrans.Get()->anchoredPosition().y, 500.0f, 0.01f);
}

// Uses a bare world without the game fixture, so no panel has subscribed to the message.
TEST(ToastUnbuiltTest, ABroadcastWithoutThePanelIsTheBusError) {
    engine::World world;
    engine::LogCapture log;
    MessageCtrl::BroadMessage("OnHandleTipMessage", std::string("lost"));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "the message name is not existOnHandleTipMessage");
}

TEST_F(ToastAndMatchTest, TheMatchBannerClosesAfterThreeSecondsAndThenPreparesAMatch) {
    auto* region = RegionCtrl::Instance();
    UIPanelCtrl::Instance()->OpenPanel(PanelType::PVPPanel);
    auto* banner = ViewOf<PVPPanel>(PanelType::PVPPanel);
    ASSERT_TRUE(IsOpen(banner));
    EXPECT_FLOAT_EQ(banner->pvpTrans.Get()->anchoredPosition().y, 2340.0f);
    StateWatch watch;
    // Stopping at 2.9 and then at 3.1 seconds brackets the three-second end; by now the banner has
    // slid from 2340 to 0.
    Seconds(2.9f);
    EXPECT_TRUE(IsOpen(banner));
    EXPECT_FALSE(region->PVPState);
    EXPECT_FLOAT_EQ(banner->pvpTrans.Get()->anchoredPosition().y, 0.0f);
    Seconds(0.2f);
    EXPECT_FALSE(IsOpen(banner));
    EXPECT_TRUE(region->PVPState);
    EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Ready);
    EXPECT_FALSE(Game()->levelText.Get()->enabled()) << "the main screen reopened for a match";
    EXPECT_FALSE(region->bossMonsterList.empty());
}

TEST_F(ToastAndMatchTest, ABattleBegunUnderTheBannerIsNotTornDown) {
    UserdataCtrl::Instance()->UserData.tutorialStep = 6;
    UIPanelCtrl::Instance()->OpenPanel(PanelType::PVPPanel);
    Seconds(0.2f);
    GameCtrl::Instance()->OnHandleGameState(GameState::Start);
    // Together with the 0.2 seconds before the battle began this makes 3.2, past the moment when
    // the banner would have prepared a match and returned the game to Ready.
    Seconds(3.0f);
    EXPECT_NE(GameCtrl::Instance()->GameStating(), GameState::Ready);
    EXPECT_FALSE(RegionCtrl::Instance()->PVPState);
}

} // namespace
