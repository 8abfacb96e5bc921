// The main game screen on the real start scene: buy buttons by level, gold and visit,
// the tutorial's guards, double presses, a full board, tips, the match label and the
// health bars.

#include <gtest/gtest.h>

#include "battle/Monster.h"
#include "battle/RegionCtrl.h"
#include "battle/RegionItem.h"
#include "config/ConfigData.h"
#include "screens/PanelParts.h"
#include "screens/ScreenWorld.h"

namespace {

using PanelParts::IsShown;

class MainScreenTest : public ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        BootToReady();
        Seconds(1.2f);
        game = Game();
    }
    /// Sets the record, then reopens the screen so that it reads it.
    void Player(int level, float gold, int tutorialStep) {
        auto& u = UserdataCtrl::Instance()->UserData;
        u.level = level;
        u.goldNum = gold;
        u.tutorialStep = tutorialStep;
        UserdataCtrl::Instance()->WriteData();
        Reopen();
        Seconds(1.1f);
    }
    /// Two taps on the same part, handled in one frame.
    void DoubleTap(engine::Component* part) {
        auto& events = engine::EventSystem::Current();
        events.QueueTap(ScreenPointOf(part));
        events.QueueTap(ScreenPointOf(part));
        world->Step();
    }
    int Units() const { return static_cast<int>(RegionCtrl::Instance()->enemyMonsterList.size()); }

    GamePanel* game = nullptr;
};

TEST_F(MainScreenTest, ButtonsByLevel) {
    struct Case {
        int level;
        bool attack, lng, attackAd, longAd, late;
    } cases[] = {
        {1, true, false, false, false, false},
        {2, false, true, false, false, false},
        {3, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        Player(c.level, 1000, 6);
        EXPECT_EQ(IsShown(game->attackBtn.Get()), c.attack) << c.level;
        EXPECT_EQ(IsShown(game->longBtn.Get()), c.lng) << c.level;
        EXPECT_EQ(IsShown(game->attackADBtn.Get()), c.attackAd) << c.level;
        EXPECT_EQ(IsShown(game->longADBtn.Get()), c.longAd) << c.level;
        EXPECT_EQ(IsShown(game->pvpBtn.Get()), c.late) << c.level;
        EXPECT_EQ(IsShown(game->cardADBtn.Get()), c.late) << c.level;
        EXPECT_EQ(game->levelText.Get()->text(), "第" + std::to_string(c.level) + "关");
    }
}

TEST_F(MainScreenTest, ShortGoldOffersTheAdvertisementFromLevelThreeOnly) {
    Player(3, 0, 6);
    EXPECT_FALSE(IsShown(game->attackBtn.Get()));
    EXPECT_TRUE(IsShown(game->attackADBtn.Get()));
    EXPECT_FALSE(IsShown(game->longBtn.Get()));
    EXPECT_TRUE(IsShown(game->longADBtn.Get()));
    Player(2, 0, 6);
    EXPECT_FALSE(IsShown(game->longBtn.Get()));
    EXPECT_FALSE(IsShown(game->longADBtn.Get()));
}

TEST_F(MainScreenTest, TheThirdDragonOfAVisitNeedsAnAdvertisementUntilTheNextOpening) {
    Player(3, 1000, 6);
    auto* user = UserdataCtrl::Instance();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(IsShown(game->attackBtn.Get())) << i;
        float gold = user->GoldCost(), price = game->leftCostValue;
        int level = user->LeftLevel();
        Tap(game->attackBtn.Get());
        EXPECT_FLOAT_EQ(user->GoldCost(), gold - price);
        EXPECT_EQ(user->LeftLevel(), level + 1) << "each purchase raises the price level";
        EXPECT_EQ(ScreenWorld::Heard().substr(0, 4), "ding");
    }
    EXPECT_EQ(game->attackCount, 2);
    EXPECT_FALSE(IsShown(game->attackBtn.Get()));
    EXPECT_TRUE(IsShown(game->attackADBtn.Get()));
    EXPECT_TRUE(IsShown(game->longBtn.Get())) << "the other family keeps its gold button";
    Reopen();
    EXPECT_EQ(game->attackCount, 0);
    EXPECT_TRUE(IsShown(game->attackBtn.Get()));
}

TEST_F(MainScreenTest, PriceLevelsAreStoredBackWithinTheirBounds) {
    auto& u = UserdataCtrl::Instance()->UserData;
    u.leftLevel = 75;
    u.rightLevel = 2;
    Player(9, 0, 6);
    EXPECT_EQ(UserdataCtrl::Instance()->LeftLevel(), 60);
    EXPECT_EQ(UserdataCtrl::Instance()->RightLevel(), 9);
    auto row = ConfigData::Instance()->GetMonsterConstConfigByLevel(60);
    EXPECT_FLOAT_EQ(game->leftCostValue, row->attackCost);
}

TEST_F(MainScreenTest, TutorialStepsGuardTheButtons) {
    auto* user = UserdataCtrl::Instance();
    // Step 0: the dragon button does nothing at all.
    Player(1, 1000, 0);
    ClearSounds();
    Tap(game->attackBtn.Get());
    EXPECT_FLOAT_EQ(user->GoldCost(), 1000);
    EXPECT_EQ(Heard(), ",");
    // Step 2: it buys without moving the tutorial on.
    Player(1, 1000, 2);
    Tap(game->attackBtn.Get());
    EXPECT_LT(user->GoldCost(), 1000);
    EXPECT_EQ(user->TutorialStep(), 2);
    // The start button only clicks at steps other than 3 and 6, and at step 5 while the
    // warrior that ends the tutorial is on offer (level 2 with the gold for it).
    struct Case {
        int level, step;
    } cases[] = {{1, 0}, {1, 1}, {1, 2}, {1, 4}, {2, 5}};
    for (const Case& c : cases) {
        Player(c.level, 1000, c.step);
        ClearSounds();
        Tap(game->startBtn.Get());
        EXPECT_EQ(Heard(), "btn,") << c.step;
        EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Ready) << c.step;
        EXPECT_EQ(user->TutorialStep(), c.step);
    }
}

// Step 5 is written when the first battle starts; a quit, a kill or a loss before its
// result leaves it at level 1, where no warrior is offered. Such a save must go on.
TEST_F(MainScreenTest, AtStepFiveWithoutAWarriorOnOfferTheStartButtonFightsAgain) {
    struct Case {
        int level;
        float gold;
        bool starts;
    } cases[] = {
        {1, 1000, true}, // the first battle left unfinished
        {2, 0, true},    // won, but without the gold for the warrior
        {2, 1000, false} // the tutorial's own way: buy the warrior first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", gold " << c.gold);
        if (GameCtrl::Instance()->GameStating() != GameState::Ready)
            GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
        Player(c.level, c.gold, 5);
        engine::Vector2 hand = game->hand.Get()->anchoredPosition();
        engine::Vector2 want = c.starts ? game->step2Pos : game->step5Pos;
        EXPECT_FLOAT_EQ(hand.x, want.x) << "the hand points at what leads on";
        EXPECT_FLOAT_EQ(hand.y, want.y);
        Tap(game->startBtn.Get());
        EXPECT_EQ(GameCtrl::Instance()->GameStating() != GameState::Ready, c.starts);
        EXPECT_EQ(UserdataCtrl::Instance()->TutorialStep(), 5);
    }
}

TEST_F(MainScreenTest, TheTutorialHandFollowsTheStep) {
    Player(1, 1000, 1);
    ASSERT_TRUE(IsShown(game->hand.Get()));
    engine::Vector2 at = game->hand.Get()->anchoredPosition();
    EXPECT_FLOAT_EQ(at.x, game->step3Pos.x);
    EXPECT_FLOAT_EQ(at.y, game->step3Pos.y);
    EXPECT_TRUE(game->tutorialTweener.IsPlaying());
    Player(1, 1000, 6);
    EXPECT_FALSE(IsShown(game->hand.Get()));
}

TEST_F(MainScreenTest, APressTwiceInOneFrameBuysOnce) {
    Player(1, 0, 6);
    float price = game->leftCostValue;
    UserdataCtrl::Instance()->UserData.goldNum = price * 1.5f;
    Reopen();
    Seconds(1.1f);
    int before = Units();
    DoubleTap(game->attackBtn.Get());
    EXPECT_EQ(Units(), before + 1);
    EXPECT_FLOAT_EQ(UserdataCtrl::Instance()->GoldCost(), price * 0.5f);
    EXPECT_GE(UserdataCtrl::Instance()->GoldCost(), 0.0f);
    // Pressed through code as well: the hidden button buys nothing.
    game->OnHandleAttackBtn();
    EXPECT_EQ(Units(), before + 1);
}

TEST_F(MainScreenTest, StartTwiceInOneFrameStartsOneBattle) {
    Player(1, 0, 6);
    StateWatch watch;
    DoubleTap(game->startBtn.Get());
    EXPECT_EQ(watch.Count(GameState::Runing), 1);
    // And once more while the bars slide away.
    game->OnHandleStartBtn();
    EXPECT_EQ(watch.Count(GameState::Runing), 1);
}

TEST_F(MainScreenTest, AFullBoardRefusesThePurchaseWithAToast) {
    auto& u = UserdataCtrl::Instance()->UserData;
    u.monsterArr.assign(15, 51);
    u.monsterArr[0] = 2;
    UserdataCtrl::Instance()->WriteData();
    GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
    Player(1, 1000, 6);
    Tap(game->attackBtn.Get());
    EXPECT_FLOAT_EQ(UserdataCtrl::Instance()->GoldCost(), 1000) << "nothing paid for nothing";
    EXPECT_EQ(UserdataCtrl::Instance()->MonsterArr()[0], 2);
    ASSERT_TRUE(IsOpen(Toast()));
    EXPECT_EQ(Toast()->tipText.Get()->text(), "没有空位了!");
}

/// Fifteen unequal units: nothing bought can land and no drag frees a cell.
std::vector<int> StuckBoard() {
    return {1, 2, 3, 4, 5, 6, 7, 8, 51, 52, 53, 54, 55, 56, 57};
}

class RecycleTest : public MainScreenTest {
protected:
    /// Saves the board and prepares a battle on it, then opens the screen at level 5.
    void Board(std::vector<int> cells) {
        UserdataCtrl::Instance()->UserData.monsterArr = std::move(cells);
        UserdataCtrl::Instance()->WriteData();
        GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
        Player(5, 100, 6);
    }
    /// What a release over the recycle target does, after a drag from the cell.
    static void DropOnRecycle(int cell) {
        auto* region = RegionCtrl::Instance();
        region->OnHandleEnterState(cell, ItemEventType::Drag);
        region->OnHandleEnterState(RegionCtrl::RecycleIndex, ItemEventType::Enter);
        region->OnHandleEnterState(-1, ItemEventType::Drop);
    }
    bool ConfirmOpen() const { return IsShown(game->recycleConfirm.Get()); }
};

TEST_F(RecycleTest, TheTargetShowsOnlyOnAStuckBoard) {
    struct Case {
        const char* board;
        std::vector<int> cells;
        bool stuck;
    } cases[] = {
        {"full of unequal units", StuckBoard(), true},
        {"one cell free", {-1, 2, 3, 4, 5, 6, 7, 8, 51, 52, 53, 54, 55, 56, 57}, false},
        {"an equal pair", {1, 1, 3, 4, 5, 6, 7, 8, 51, 52, 53, 54, 55, 56, 57}, false},
        {"an equal pair at the top level", {50, 50, 3, 4, 5, 6, 7, 8, 51, 52, 53, 54, 55, 56, 57}, true},
    };
    for (const Case& c : cases) {
        Board(c.cells);
        EXPECT_EQ(RegionCtrl::Instance()->IsBoardStuck(), c.stuck) << c.board;
        EXPECT_EQ(IsShown(game->recycleBtn.Get()), c.stuck) << c.board;
        // A drop there on a board that is not stuck asks nothing.
        DropOnRecycle(3);
        EXPECT_EQ(ConfirmOpen(), c.stuck) << c.board;
        game->OnHandleRecycleNoBtn();
    }
}

TEST_F(RecycleTest, ADropAsksFirstAndOnlyTheConfirmationRemovesTheUnitForHalfItsRebuyPrice) {
    Board(StuckBoard());
    auto* user = UserdataCtrl::Instance();
    const float dragon = game->leftCostValue, warrior = game->rightCostValue;
    struct Case {
        int cell, id;
        float refund;
    } cases[] = {{0, 1, dragon * 0.5f}, {2, 3, dragon * 2}, {9, 52, warrior}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(game->RecycleRefund(c.id), c.refund) << c.id;

    // "No" leaves the board and the gold as they were and gives the board its input back.
    DropOnRecycle(2);
    ASSERT_TRUE(ConfirmOpen());
    EXPECT_TRUE(RegionItem::IsOverUI()) << "the board waits under the confirmation";
    EXPECT_NE(game->recycleText.Get()->text().find(TextFormat::Gold(dragon * 2)), std::string::npos)
        << game->recycleText.Get()->text();
    Tap(game->recycleNoBtn.Get());
    EXPECT_FALSE(ConfirmOpen());
    EXPECT_FALSE(RegionItem::IsOverUI());
    EXPECT_EQ(user->MonsterArr(), StuckBoard());
    EXPECT_FLOAT_EQ(user->GoldCost(), 100);

    // A reopening of the screen closes a confirmation left open.
    DropOnRecycle(2);
    Reopen();
    EXPECT_FALSE(ConfirmOpen());
    EXPECT_FALSE(RegionItem::IsOverUI());

    // "Recycle" pays and frees the cell; the board is no longer stuck, the target goes.
    DropOnRecycle(2);
    Tap(game->recycleOkBtn.Get());
    EXPECT_EQ(user->MonsterArr()[2], -1);
    EXPECT_FLOAT_EQ(user->GoldCost(), 100 + dragon * 2);
    EXPECT_FALSE(IsShown(game->recycleBtn.Get()));
    EXPECT_FALSE(RegionItem::IsOverUI());
    // And nothing more can go that way.
    EXPECT_FALSE(RegionCtrl::Instance()->RecycleMonster(3));
    EXPECT_EQ(user->MonsterArr()[3], 4);
}

TEST_F(RecycleTest, AConfirmationOutlivedByItsBoardRemovesNothing) {
    Board(StuckBoard());
    DropOnRecycle(0);
    ASSERT_TRUE(ConfirmOpen());
    // The board changed under it (a grant of the catalogue, say): the unit asked about
    // is gone from that cell.
    RegionCtrl::Instance()->platfromArr[0]->ItemMonster()->MonsterID = 2;
    game->OnHandleRecycleOkBtn();
    EXPECT_EQ(UserdataCtrl::Instance()->MonsterArr()[0], 1);
    EXPECT_FLOAT_EQ(UserdataCtrl::Instance()->GoldCost(), 100);
}

TEST_F(MainScreenTest, TipBubblePlacesTypeThreeApartAndClosesAfterThreeSeconds) {
    for (int type : {3, 1, 2}) {
        MessageCtrl::BroadMessage("OnHandleShowTipText", type);
        engine::Vector2 at = game->tipMask.Get()->anchoredPosition();
        EXPECT_EQ(at.x, type == 3 ? 80 : 0) << type;
        EXPECT_EQ(at.y, type == 3 ? 450 : 300) << type;
        std::string shown = game->tipText.Get()->text();
        bool ofType = false;
        for (const auto& row : game->tipArr)
            ofType = ofType || (row->tip == shown && row->type == type);
        EXPECT_TRUE(ofType) << type << " " << shown;
        Seconds(0.3f);
        EXPECT_FLOAT_EQ(game->tipMask.Get()->localScale().x, 1.0f);
        Seconds(3.0f);
        EXPECT_FLOAT_EQ(game->tipMask.Get()->localScale().x, 0.0f);
    }
}

TEST_F(MainScreenTest, InAMatchTheLevelLabelIsOffButUpToDate) {
    RegionCtrl::Instance()->PVPState = true;
    Player(4, 0, 6);
    EXPECT_FALSE(game->levelText.Get()->enabled());
    EXPECT_EQ(game->levelText.Get()->text(), "第4关");
    RegionCtrl::Instance()->PVPState = false;
    Reopen();
    EXPECT_TRUE(game->levelText.Get()->enabled());
}

TEST_F(MainScreenTest, HealthBarsShowTheTotalsAndFollowTheHits) {
    Player(1, 0, 6);
    Tap(game->startBtn.Get());
    Seconds(0.25f);
    auto* region = RegionCtrl::Instance();
    std::string user = std::to_string(region->UserBlood()), boss = std::to_string(region->BossBlood());
    // The strip is down: full totals, less what the archer's first arrows (faster than the
    // bar's slide) have already taken.
    int bossNow = 0, userNow = 0;
    for (const auto& m : region->bossMonsterList)
        bossNow += m->BloodVaue;
    for (const auto& m : region->enemyMonsterList)
        userNow += m->BloodVaue;
    EXPECT_EQ(game->userBloodText.Get()->text(), std::to_string(userNow) + "/" + user);
    EXPECT_EQ(game->bossBloodText.Get()->text(), std::to_string(bossNow) + "/" + boss);
    EXPECT_LT(bossNow, region->BossBlood()) << "a hit landed before the strip came down";
    Seconds(0.15f);
    EXPECT_NEAR(game->bossPro.Get()->fillAmount(), static_cast<float>(bossNow) / region->BossBlood(), 0.05f);
    game->OnHandleBloodRefresh(region->BossBlood() / 2, region->UserBlood());
    EXPECT_EQ(game->bossBloodText.Get()->text(), std::to_string(region->BossBlood() / 2) + "/" + boss);
    Seconds(0.15f);
    EXPECT_NEAR(game->bossPro.Get()->fillAmount(), 0.5f, 0.05f);
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(game->bloodTrans.Get()->anchoredPosition().y, game->bloodEndVal);
    EXPECT_FLOAT_EQ(game->bottom.Get()->anchoredPosition().y, game->startVal);
}

TEST_F(MainScreenTest, AStartDuringTheOpeningSlidesStillHidesTheBars) {
    Player(1, 1000, 6);
    Reopen();
    world->Step();
    Tap(game->startBtn.Get());
    Seconds(1.2f);
    EXPECT_FLOAT_EQ(game->top.Get()->anchoredPosition().y, game->topStartVal);
    EXPECT_FLOAT_EQ(game->bottom.Get()->anchoredPosition().y, game->startVal);
    EXPECT_FLOAT_EQ(game->attackBtn.Get()->localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(game->bloodTrans.Get()->anchoredPosition().y, game->bloodEndVal);
}

} // namespace
