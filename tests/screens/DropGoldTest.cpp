// Floating gold and damage numbers: reuse of idle numbers, the one payment per gold
// number at the top of its rise, and the damage number's drift.

#include <gtest/gtest.h>

#include "screens/ScreenWorld.h"

namespace {

// Numbers are started by broadcasting messages to the game panel, as a battle would do, and then
// followed through the panel's lists while simulated time runs. Gold and damage numbers live in
// separate lists, whose sizes show whether a finished clone was reused. One test also builds a
// DropGold directly, to count its callbacks without touching the player's gold.
class FloatingNumbersTest : public ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        BootToReady();
        game = Game();
    }
    static engine::Vector3 Board() { return {0, 0, -7}; }
    GamePanel* game = nullptr;
};

TEST_F(FloatingNumbersTest, BusyNumbersAreNotReusedIdleOnesAre) {
    MessageCtrl::BroadMessage("OnHandleDropGoldValue", 3, Board());
    Seconds(0.3f);
    MessageCtrl::BroadMessage("OnHandleDropGoldValue", 4, Board());
    ASSERT_EQ(game->dropGoldList.size(), 2u);
    engine::GameObject* first = game->dropGoldList[0]->goldObj();
    // The first number is now 1 second old and done, while the second is only 0.7 seconds old. The
    // third request therefore has to take entry 0 and reset its CompleteState.
    Seconds(0.7f);
    MessageCtrl::BroadMessage("OnHandleDropGoldValue", 5, Board());
    ASSERT_EQ(game->dropGoldList.size(), 2u) << "the first number had finished: it is replayed";
    EXPECT_EQ(game->dropGoldList[0]->goldObj(), first);
    EXPECT_EQ(game->dropGoldList[0]->goldText()->text(), "+$5");
    EXPECT_FALSE(game->dropGoldList[0]->CompleteState);
}

TEST_F(FloatingNumbersTest, EachGoldNumberPaysOnceAtTheTopOfItsRise) {
    auto* user = UserdataCtrl::Instance();
    float gold = user->GoldCost();
    MessageCtrl::BroadMessage("OnHandleDropGoldValue", 7, Board());
    // The two waits bracket the payment: nothing at 0.45 seconds, all 7 gold by 0.55. Paying at
    // the start or at the end of the animation would fail.
    Seconds(0.45f);
    EXPECT_FLOAT_EQ(user->GoldCost(), gold);
    Seconds(0.1f);
    EXPECT_FLOAT_EQ(user->GoldCost(), gold + 7);
    EXPECT_EQ(game->goldText.Get()->text(), TextFormat::Gold(gold + 7));
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(user->GoldCost(), gold + 7);
    EXPECT_TRUE(game->dropGoldList[0]->CompleteState);

    // A gold of 0 still shows its text and still calls back.
    int calls = 0;
    // Construction already starts the animation, so the first callback arrives without a call to
    // PlayDropGoldAnimation.
    DropGold zero(game->dropGoldText.Get(), game->AnchorTrans(), 0, Board(), IntCallBack([&](int g) {
                      EXPECT_EQ(g, 0);
                      ++calls;
                  }));
    EXPECT_EQ(zero.goldText()->text(), "+$0");
    Seconds(1.0f);
    EXPECT_EQ(calls, 1);
    // Replaying a number cut short still pays what it carried.
    zero.PlayDropGoldAnimation(0, Board(), IntCallBack([&](int) { ++calls; }));
    Seconds(0.2f);
    // The replay comes 0.2 seconds in, before the interrupted run has paid. Its callback must fire
    // inside this very call, giving 2 at once, and the new run brings the count to 3.
    zero.PlayDropGoldAnimation(0, Board(), IntCallBack([&](int) { ++calls; }));
    EXPECT_EQ(calls, 2);
    Seconds(1.0f);
    EXPECT_EQ(calls, 3);
}

TEST_F(FloatingNumbersTest, GoldRisesAboveTheBoardAndDamageDriftsALittle) {
    MessageCtrl::BroadMessage("OnHandleDropGoldValue", 1, Board());
    DropGold& g = *game->dropGoldList.back();
    engine::Vector3 start = DropGold::BoardToUI(Board());
    EXPECT_NEAR(g.goldTrans()->position().y, start.y, 1.0f);
    Seconds(0.5f);
    // The height is measured from zero, not from the start point: with a flight unit of 100 the
    // number peaks near 200.
    EXPECT_NEAR(g.goldTrans()->position().y, 2.0f * DropGold::FlightUnit(), 1.0f);

    // Repeating the drift samples several end points, as only the sideways range is fixed. With a
    // unit of 100 each number ends 10 lower and at most 50 to either side, plus the tolerance.
    for (int i = 0; i < 8; ++i) {
        MessageCtrl::BroadMessage("OnHandleDropBloodValue", 12, Board());
        DropGold& d = *game->dropBloodList.back();
        EXPECT_EQ(d.goldText()->text(), "-12");
        Seconds(0.6f);
        engine::Vector3 end = d.goldTrans()->position();
        float unit = DropGold::FlightUnit();
        EXPECT_NEAR(end.y - start.y, -0.1f * unit, 0.5f);
        EXPECT_LE(std::abs(end.x - start.x), 0.5f * unit + 0.5f);
        // Together with the 0.6 seconds above, this lets the number finish before the next one; a
        // shorter wait could leave it busy and add a second clone.
        Seconds(0.25f);
    }
    EXPECT_EQ(game->dropBloodList.size(), 1u) << "one damage number at a time reuses the same clone";
}

} // namespace
