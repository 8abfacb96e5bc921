// The whole game loop as a player plays it: boot, loading, the tutorial's first
// purchase and merge through pointer events on the cells, a battle started by tapping
// the start button, the result wheel, and the next level's board and save.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "battle/RegionCtrl.h"
#include "player/JsonTools.h"
#include "player/UserData.h"
#include "screens/MonsterPanel.h"
#include "screens/ScreenWorld.h"

namespace {

class GameLoopTest : public ScreenWorld {
protected:
    engine::Vector2 CellPoint(int index) {
        auto* cells = CommonCtrl::MonsterTrans();
        return ScreenPointOfWorld(cells->children()[static_cast<size_t>(index)]->position());
    }
    /// Presses a cell, drags over to another and releases there, a few frames apart.
    void Drag(int from, int to) {
        auto& events = engine::EventSystem::Current();
        engine::Vector2 a = CellPoint(from), b = CellPoint(to);
        events.QueuePointerDown(a);
        world->StepFrames(3);
        for (int i = 1; i <= 6; ++i) {
            events.QueuePointerMove(a + (b - a) * (static_cast<float>(i) / 6.0f));
            world->Step();
        }
        events.QueuePointerUp(b);
        world->StepFrames(3);
    }
    static int SavedAt(int index) {
        return UserdataCtrl::Instance()->MonsterArr()[static_cast<size_t>(index)];
    }
};

TEST_F(GameLoopTest, BuyMergeBattleClaimAndTheNextLevel) {
    engine::LogCapture log;
    BootToReady();
    GamePanel* game = Game();
    ASSERT_TRUE(IsOpen(game));
    auto* user = UserdataCtrl::Instance();
    ASSERT_EQ(user->TutorialStep(), 0);
    ASSERT_EQ(SavedAt(12), 1);
    ASSERT_EQ(SavedAt(11), 51);
    Seconds(1.2f); // the opening animation

    // The hand's first lesson: move a unit. The dragon goes from cell 12 to cell 13.
    Drag(12, 13);
    EXPECT_EQ(SavedAt(12), -1);
    EXPECT_EQ(SavedAt(13), 1);
    EXPECT_EQ(user->TutorialStep(), 1);

    // Buy a dragon for gold: it takes the lowest free cell.
    float gold = user->GoldCost();
    float price = game->leftCostValue;
    ASSERT_GE(gold, price);
    Tap(game->attackBtn.Get());
    EXPECT_FLOAT_EQ(user->GoldCost(), gold - price);
    EXPECT_EQ(SavedAt(0), 1);
    EXPECT_EQ(user->TutorialStep(), 2);

    // Merge the two dragons.
    Drag(0, 13);
    EXPECT_EQ(SavedAt(0), -1);
    EXPECT_EQ(SavedAt(13), 2);
    EXPECT_EQ(user->TutorialStep(), 3);

    // A first level-2 dragon: the new-unit panel opens half a second later; continue.
    Seconds(0.7f);
    auto* unitPanel = ViewOf<MonsterPanel>(PanelType::MonsterPanel);
    ASSERT_TRUE(IsOpen(unitPanel));
    Tap(unitPanel->continueBtn);
    Seconds(0.5f);
    ASSERT_FALSE(IsOpen(unitPanel));

    // Start the battle where the player sees the button.
    float goldBeforeBattle = user->GoldCost();
    Tap(game->startBtn.Get());
    EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Runing);
    EXPECT_EQ(user->TutorialStep(), 5);

    ASSERT_TRUE(Until([] { return IsOpen(Result()); }, 120)) << "the battle never ended";
    CelebratePanel* result = Result();
    EXPECT_TRUE(result->winObj.Get()->activeSelf());
    EXPECT_EQ(user->Level(), 2) << "a won campaign battle raises the level";
    int battleGold = result->dropValue;
    EXPECT_GT(battleGold, 0);
    // The floating gold numbers paid the battle's gold while it ran.
    EXPECT_FLOAT_EQ(user->GoldCost(), goldBeforeBattle + static_cast<float>(battleGold));

    // Let the wheel turn, then claim: the advertisement plays, the coins fly, and the
    // bonus is paid once.
    Seconds(1.0f);
    Tap(result->claimBtn.Get());
    int bonus = result->stopNum * battleGold;
    EXPECT_TRUE(result->stop);
    float goldBeforeBonus = user->GoldCost();
    ASSERT_TRUE(Until([] { return !IsOpen(Result()); }, 30)) << "the result screen never closed";
    EXPECT_FLOAT_EQ(user->GoldCost(), goldBeforeBonus + static_cast<float>(bonus));
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(user->GoldCost(), goldBeforeBonus + static_cast<float>(bonus)) << "paid once";

    // Back in Ready for level 2: the board rebuilt from the save, the screen reopened.
    EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Ready);
    EXPECT_TRUE(IsOpen(Game()));
    EXPECT_EQ(Game()->levelText.Get()->text(), "第2关");
    auto* region = RegionCtrl::Instance();
    ASSERT_EQ(region->enemyMonsterList.size(), 2u);
    EXPECT_EQ(region->platfromArr[13]->ItemID(), 2);
    EXPECT_EQ(region->platfromArr[11]->ItemID(), 51);
    EXPECT_FALSE(region->bossMonsterList.empty());
    EXPECT_EQ(user->GameCount(), 1);

    // The save on disk says the same.
    std::string stored, json, error;
    ASSERT_TRUE(JsonTools::ReadSaveFile(JsonTools::FilePath(user->fileName), stored, error)) << error;
    ASSERT_TRUE(JsonTools::DecodeText(stored, json, error)) << error;
    auto saved = nlohmann::json::parse(json);
    EXPECT_EQ(saved["level"], 2);
    EXPECT_EQ(saved["tutorialStep"], 5);
    EXPECT_EQ(saved["gameCount"], 1);
    EXPECT_EQ(saved["monsterArr"][13], 2);
    EXPECT_EQ(saved["monsterArr"][11], 51);
    EXPECT_EQ(saved["monsterArr"][0], -1);
    EXPECT_FLOAT_EQ(saved["goldNum"].get<float>(), user->GoldCost());

    // The only error line of the loop is the battle's own announcement of the winner
    // (and, until the backdrop art lands, its missing sprites).
    for (const std::string& e : log.Errors())
        if (e.rfind("sprite not found", 0) != 0) EXPECT_EQ(e, "the is winEnemy");
}

} // namespace

namespace {

// The program itself, headless with the defaults (a guest account, compliance 500):
// twenty simulated seconds take it past the loading screen into Ready, where the new
// player's record is saved.
TEST(ProgramTest, AHeadlessRunReachesTheGameAndSavesTheNewPlayer) {
    testing_support::TempDataFolder dir;
    std::string command = std::string("'") + DRAGONS_BINARY_DIR +
                          "/src/app/dragons' --headless --seconds 20 --data-dir '" + dir.str() +
                          "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    engine::World world;
    std::string stored, json, error;
    ASSERT_TRUE(JsonTools::ReadSaveFile(JsonTools::FilePath("dragons.korvel"), stored, error)) << error;
    ASSERT_TRUE(JsonTools::DecodeText(stored, json, error)) << error;
    auto saved = nlohmann::json::parse(json);
    EXPECT_EQ(saved["level"], 1);
    EXPECT_EQ(saved["tutorialStep"], 0);
    EXPECT_EQ(saved["monsterArr"], nlohmann::json::parse("[-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,51,1,-1,-1]"));
    EXPECT_FLOAT_EQ(saved["goldNum"].get<float>(), 2.0f);
}

} // namespace
