// The battle flow: line-ups from the level and match tables, backdrops and their
// bonuses, the start, target choice, the end of a battle and its result screen.

#include <functional>

#include "config/BossConfig.h"
#include "config/PVPConfig.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "services/ADManager.h"

#include "battle/BoardWorld.h"

using namespace engine;

namespace {

// Runs battles on the prepared board and records when the result screen is told the winner. That
// message comes about two seconds after the battle is decided, so tests look at the game state for
// the decision and at the results for the announcement. The player's units are of type Enemy and
// the opponents of type Boss.
class BattleFlowTest : public BoardWorld {
protected:
    void SetUp() override {
        // The base set-up must come first, since it builds the world in which the listener and the
        // battle work.
        BoardWorld::SetUp();
        watched += MessageCtrl::AddListen("OnHandleGameOver", Delegate<MonsterType>([this](MonsterType w) {
                                              results.push_back({w, Time::time()});
                                          }));
    }

    // Replaces the record of a level. The index in the line-up is the spawn point and the value is
    // the unit's id, with -1 for an empty place.
    static void SetLevel(int level, std::vector<int> lineUp) {
        auto c = std::make_shared<BossConfig>();
        c->levelId = level;
        c->bossArr = std::move(lineUp);
        ConfigData::Instance()->bossDic.Set(level, c);
    }

    /// Start, then the frame loop until the result screen has been told the winner.
    void Fight(float limitSeconds = 120) {
        GameCtrl::Instance()->OnHandleGameState(GameState::Start);
        for (float t = 0; t < limitSeconds && results.empty(); t += 1.0f / 60.0f)
            world->Step();
    }

    struct Result {
        MonsterType winner;
        float time;
    };
    std::vector<Result> results;
};

// Builds a 15-cell board from position and id pairs, with -1 in the cells not named. Points({{0,
// 6}, {12, 6}}) puts unit 6 in cells 0 and 12. Positions must lie in 0 to 14, as the write is not
// range-checked, and a repeated position keeps its last id.
std::vector<int> Points(std::initializer_list<std::pair<int, int>> units) {
    std::vector<int> b(15, -1);
    for (auto [p, id] : units)
        b[p] = id;
    return b;
}

} // namespace

TEST_F(BattleFlowTest, TheLevelsLineUpStandsOnItsSpawnPoints) {
    SetLevel(1, {-1, 105, -1});
    Prepare(Points({{0, 1}}));
    ASSERT_EQ(rc->bossMonsterList.size(), 1u);
    Monster* boss = rc->bossMonsterList[0].get();
    EXPECT_EQ(boss->MonsterName(), "Boss1");
    // Id 105 is at index 1 of the line-up, so the unit must stand on spawn point 1, although it is
    // the first in the list.
    EXPECT_EQ(boss->Pos(), rc->bossArr[1]->position());
    EXPECT_EQ(boss->monsterType, MonsterType::Boss);
    EXPECT_EQ(rc->GetMonsterByInstanceId(boss->InstanceID()), boss);
    EXPECT_LT(boss->MonsterTrans()->forward().z, 0) << "opponents face the player's side";
    EXPECT_GT(rc->enemyMonsterList[0]->MonsterTrans()->forward().z, 0);
    EXPECT_EQ(rc->DragonLv(), 1) << "opponent ids raise nothing";
}

TEST_F(BattleFlowTest, AMatchLineUpRaisesTheReachedLevels) {
    auto c = std::make_shared<PVPConfig>();
    c->levelId = 1;
    // Three of the four places hold units. The ids 7 and 66 become the reached dragon and warrior
    // levels, although the player's own board has nothing but unit 1.
    c->bossArr = {7, 66, -1, 120};
    ConfigData::Instance()->pvpConfigDic.clear();
    ConfigData::Instance()->pvpConfigDic.Set(1, c);
    // Must be set before preparing, which reads it to choose between the level table and the match
    // table.
    rc->PVPState = true;
    Prepare(Points({{0, 1}}));
    EXPECT_EQ(rc->bossMonsterList.size(), 3u);
    EXPECT_EQ(rc->DragonLv(), 7);
    EXPECT_EQ(rc->WarriorLv(), 66);
}

TEST_F(BattleFlowTest, ALineUpLongerThanTheSpawnPointsLeavesTheRestOut) {
    // Index 14 still has a spawn point and 16 has none. Index 15 is empty and gives no message, so
    // the error list holds index 16 alone.
    std::vector<int> lineUp(17, -1);
    lineUp[14] = 101;
    lineUp[16] = 101;
    SetLevel(1, lineUp);
    LogCapture capture;
    Prepare(Points({{0, 1}}));
    EXPECT_EQ(rc->bossMonsterList.size(), 1u);
    EXPECT_EQ(BoardErrors(capture), std::vector<std::string>{"the boss point is null16"});
}

TEST_F(BattleFlowTest, ASideWithoutUnitsLosesAtTheStart) {
    // When both sides are empty the missing opponents decide, so the player wins and rises from
    // level 5 to 6. An empty board against real opponents loses and stays at 5.
    struct Case {
        const char* what;
        std::vector<int> board;
        bool levelHasRecord;
        MonsterType winner;
        const char* sound;
        int levelAfter;
    } cases[] = {
        {"no record for the level", Points({{0, 1}}), false, MonsterType::Enemy, "victory", 6},
        {"an empty board", Points({}), true, MonsterType::Boss, "fail", 5},
        {"both sides empty", Points({}), false, MonsterType::Enemy, "victory", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        results.clear();
        user->UserData.level = 5;
        user->WriteData();
        // The record is set or removed in each pass, because the second case leaves one behind
        // that the third must not find.
        if (c.levelHasRecord)
            SetLevel(5, Points({{7, 101}}));
        else
            ConfigData::Instance()->bossDic.Set(5, nullptr);
        LogCapture capture;
        Prepare(c.board);
        if (!c.levelHasRecord) EXPECT_TRUE(capture.Contains("the boss config is null5"));
        // Preparing may make sounds of its own, and the check below wants the one that the start
        // causes.
        ClearSounds();
        GameCtrl::Instance()->OnHandleGameState(GameState::Start);
        EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Over)
            << "decided at once, never left running";
        EXPECT_EQ(rc->winMonster, c.winner);
        EXPECT_EQ(Sound(), c.sound);
        // Just past the two-second wait. Both sides are cleared away by then, not at the moment of
        // the decision.
        world->StepSeconds(2.1f);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].winner, c.winner);
        EXPECT_EQ(user->Level(), c.levelAfter);
        EXPECT_TRUE(rc->enemyMonsterList.empty());
        EXPECT_TRUE(rc->bossMonsterList.empty());
    }
}

TEST_F(BattleFlowTest, AWholeBattleFromPreparationToResult) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    std::vector<int> goldDrops;
    kept += MessageCtrl::AddListen("OnHandleDropGoldValue",
                                   Delegate<int, Vector3>([&](int g, Vector3) { goldDrops.push_back(g); }));
    SetLevel(1, Points({{6, 101}, {7, 101}, {8, 102}}));
    // The win is expected to move the tutorial on from step 4 to 5.
    user->UpdateTutorialStep(4);
    Prepare(Points({{0, 6}, {1, 6}, {2, 56}, {3, 56}, {12, 6}}));
    ASSERT_EQ(rc->enemyMonsterList.size(), 5u);
    ASSERT_EQ(rc->bossMonsterList.size(), 3u);
    EXPECT_EQ(rc->DropGold(), 0);
    // Added up before the start, while no unit has been hurt, to compare with the totals that the
    // start computes.
    int userTotal = 0, bossTotal = 0;
    for (auto& m : rc->enemyMonsterList)
        userTotal += m->BloodVaue;
    for (auto& m : rc->bossMonsterList)
        bossTotal += m->BloodVaue;

    GameCtrl::Instance()->OnHandleGameState(GameState::Start);
    EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Runing);
    EXPECT_EQ(rc->UserBlood(), userTotal);
    EXPECT_EQ(rc->BossBlood(), bossTotal);
    for (auto& m : rc->enemyMonsterList)
        EXPECT_NE(m->TargetMonster, nullptr);
    EXPECT_EQ(rc->tipTimer(), nullptr) << "no tips during a battle";

    // At sixty frames a second this allows 120 seconds, so a battle that never ends fails the next
    // assertion instead of hanging.
    for (int f = 0; f < 60 * 120 && GameCtrl::Instance()->GameStating() == GameState::Runing; ++f)
        world->Step();
    ASSERT_EQ(GameCtrl::Instance()->GameStating(), GameState::Over);
    EXPECT_EQ(rc->winMonster, MonsterType::Enemy);
    EXPECT_EQ(user->TutorialStep(), 5);
    ASSERT_FALSE(bloodTotals.empty());
    // In each recorded pair the first number is the opponents' health and the second the player's.
    EXPECT_EQ(bloodTotals.back().first, 0) << "the opponents' health ends at nothing";
    EXPECT_GT(bloodTotals.back().second, 0);
    int sum = 0;
    for (int g : goldDrops)
        sum += g;
    EXPECT_GT(sum, 0);
    // The running total must equal the sum of the announced drops, so a drop that is counted but
    // not announced, or the reverse, shows up here.
    EXPECT_EQ(rc->DropGold(), sum);

    // The two steps stop at 1.9 and 2.1 seconds after the decision, on either side of the wait.
    world->StepSeconds(1.9f);
    EXPECT_TRUE(results.empty()) << "the result screen waits two seconds";
    world->StepSeconds(0.2f);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].winner, MonsterType::Enemy);
    EXPECT_EQ(user->Level(), 2);
    EXPECT_TRUE(rc->enemyMonsterList.empty());
    // The save on disk has the new level and the board as it was.
    UserdataCtrl::Instance()->Release();
    // The instance is fetched again because the release dropped the old one, so these values come
    // from the save. The board must match the prepared one: units lost in battle are not taken off
    // it.
    EXPECT_EQ(UserdataCtrl::Instance()->Level(), 2);
    EXPECT_EQ(UserdataCtrl::Instance()->MonsterArr(), Points({{0, 6}, {1, 6}, {2, 56}, {3, 56}, {12, 6}}));
    EXPECT_EQ(UserdataCtrl::Instance()->TutorialStep(), 5);
}

TEST_F(BattleFlowTest, TheSameSeedGivesTheSameMatchFrameForFrame) {
    // Plays one seeded match and returns a number for each frame, followed by the winner. The seed
    // is set before preparing, so random draws made during preparation repeat as well.
    auto run = [this] {
        Random::InitState(1234);
        rc->PVPState = true;
        Prepare(Points({{0, 8}, {1, 58}, {2, 8}, {5, 60}}));
        std::vector<uint32_t> trace;
        GameCtrl::Instance()->OnHandleGameState(GameState::Start);
        for (int f = 0; f < 60 * 60 && GameCtrl::Instance()->GameStating() == GameState::Runing; ++f) {
            world->Step();
            // Multiplying by 31 before each addition makes the order of the units count, and
            // unsigned overflow simply wraps. Positions enter as whole hundredths of z, cut
            // towards zero, so 1.239 counts as 123. Sideways movement is not part of the number.
            uint32_t state = 0; // health and place of every unit
            for (auto* list : {&rc->enemyMonsterList, &rc->bossMonsterList})
                for (auto& m : *list)
                    state = state * 31u + static_cast<uint32_t>(m->BloodVaue) +
                            static_cast<uint32_t>(static_cast<int>(m->Pos().z * 100));
            trace.push_back(state);
        }
        trace.push_back(static_cast<uint32_t>(rc->winMonster));
        return trace;
    };
    std::vector<uint32_t> first = run();
    // The fixture is rebuilt by hand so that the second run cannot inherit units, timers or
    // progress from the first. The framework still performs the final TearDown.
    TearDown();
    SetUp();
    std::vector<uint32_t> second = run();
    // Two empty traces would be equal too, so the match must have lasted a while for the
    // comparison to mean anything.
    EXPECT_GT(first.size(), 10u);
    EXPECT_EQ(first, second);
}

TEST_F(BattleFlowTest, TheResultScreenWaitsForAnAdvertEveryThirdTime) {
    Settings::Set("AdsLoadDelay", "0.5");
    Settings::Set("AdsFullScreenSeconds", "2");
    ADManager::SetGameStartQuery([] { return true; });
    GameObject::Create("ADManager")->AddComponent<ADManager>();
    world->StepSeconds(5); // the splash and every preload
    // Counts divisible by three bring an advert: 0, 3 and 6 do, while 1, 2 and 4 do not.
    struct Case {
        int gameCount;
        bool advert;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, false}, {6, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gameCount);
        // Longer than the load delay of 0.5 set above, so a video shown in the previous pass has
        // been replaced.
        world->StepSeconds(1); // the next full-screen video loads
        results.clear();
        user->UserData.gameCount = c.gameCount;
        // Each win raises the level, so the record to remove is a different one in every pass.
        ConfigData::Instance()->bossDic.Set(user->Level(), nullptr);
        Prepare(Points({{0, 1}}));
        GameCtrl::Instance()->OnHandleGameState(GameState::Start); // no opponents: won
        float over = Time::time();
        world->StepSeconds(2.1f);
        // At 2.1 seconds the plain wait is over. An empty list now means that an advert is holding
        // the result back.
        EXPECT_EQ(results.empty(), c.advert);
        world->StepSeconds(2.2f);
        ASSERT_EQ(results.size(), 1u);
        // With an advert the two-second wait is followed by two seconds of video, 4 in all. The
        // stop at 4.3 seconds covers both cases.
        EXPECT_NEAR(results[0].time - over, c.advert ? 4.0f : 2.0f, 0.1f);
    }
    // The query and the settings are global and would otherwise reach the tests that follow.
    ADManager::SetGameStartQuery(nullptr);
    Settings::Clear();
}

TEST_F(BattleFlowTest, BackdropsAndSceneBonuses) {
    SetLevel(1, Points({{7, 101}}));
    SetLevel(2, Points({{7, 101}}));
    Transform* env = CommonCtrl::SceneContainerTrans();
    ASSERT_NE(env, nullptr);
    // The plain values from the table, against which the doubled ones are measured.
    const int health = ConfigData::Instance()->GetMonsterConfigByID(1)->bloodValue;
    const int damage = ConfigData::Instance()->GetMonsterConfigByID(1)->reduceValue;

    user->UpdateSceneId(4);
    Prepare(Points({{0, 1}}));
    ASSERT_NE(rc->curScene(), nullptr);
    ASSERT_NE(rc->curScene()->sceneObj(), nullptr);
    EXPECT_EQ(rc->curScene()->sceneObj()->name(), "Scene_04");
    EXPECT_EQ(env->childCount(), 1);
    // Scene 4 doubles the health of the player's units. The opponents keep their table value, as
    // the next check shows.
    EXPECT_EQ(rc->enemyMonsterList[0]->BloodVaue, 2 * health);
    EXPECT_EQ(rc->bossMonsterList[0]->BloodVaue,
              ConfigData::Instance()->GetMonsterConfigByID(101)->bloodValue);

    GameObject* shown = rc->curScene()->sceneObj();
    Prepare(Points({{0, 1}}));
    EXPECT_EQ(rc->curScene()->sceneObj(), shown) << "the same scene is loaded once";

    rc->PVPState = true; // a match is fought on scene 2 with the chosen scene's bonus
    Prepare(Points({{0, 1}}));
    // Gives the replaced backdrop a frame to disappear before the children are counted.
    world->Step();
    EXPECT_EQ(rc->curScene()->sceneObj()->name(), "Scene_02");
    EXPECT_EQ(env->childCount(), 1);
    EXPECT_EQ(rc->enemyMonsterList[0]->BloodVaue, 2 * health);

    rc->PVPState = false;
    user->UpdateSceneId(5);
    MessageCtrl::BroadMessage("OnHandleRefreshScene");
    EXPECT_EQ(rc->curScene()->sceneObj()->name(), "Scene_05");
    // The refresh works on units already standing. Health falls back from double to plain while
    // attack doubles, so a bonus is worked out from the table values and does not pile up on the
    // previous one.
    EXPECT_EQ(rc->enemyMonsterList[0]->attackValue, 2 * damage);
    EXPECT_EQ(rc->enemyMonsterList[0]->BloodVaue, health);
}

TEST_F(BattleFlowTest, LevelsRiseOnCampaignWinsOnly) {
    struct Case {
        const char* what;
        int level;
        bool match;
        int after;
    } cases[] = {
        {"a campaign win", 7, false, 8}, {"a match win", 7, true, 7}, {"at the cap", 230, false, 230}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        results.clear();
        user->UserData.level = c.level;
        user->WriteData();
        // With both tables empty for this level, campaign and match battles alike have no
        // opponents and are won at the start.
        ConfigData::Instance()->bossDic.Set(c.level, nullptr);
        ConfigData::Instance()->pvpConfigDic.clear();
        rc->PVPState = c.match;
        Prepare(Points({{0, 1}}));
        // Five seconds are enough, since just the two-second wait for the result has to pass.
        Fight(5);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(user->Level(), c.after);
        // The match flag does not outlive the battle, so the next preparation is a campaign one
        // unless the flag is set again.
        EXPECT_FALSE(rc->PVPState);
    }
}

// The recorded distance is a squared one, so the square roots in the positions give round numbers:
// a unit at the root of 30 is recorded as 30.
TEST_F(BattleFlowTest, AHeldTargetIsGivenUpOnlyForANearerOne) {
    GameCtrl::Instance()->SetGameStating(GameState::Runing);
    auto attacker = Spawn(1, MonsterType::Enemy, {0, 0, 0});
    auto held = Spawn(101, MonsterType::Boss, {0, 0, std::sqrt(30.0f)});
    rc->RefreshMonsterTarget(MonsterType::Enemy);
    ASSERT_EQ(attacker->TargetMonster, held.get());
    EXPECT_NEAR(attacker->DisValue, 30, 1e-3);
    held->SetPos({0, 0, std::sqrt(50.0f)}); // moved away: the recorded distance stays 30
    // At 31 this unit is nearer than the held target really is, which now stands at 50. Measuring
    // the held target anew would make the attacker switch.
    auto farther = Spawn(101, MonsterType::Boss, {0, 0, std::sqrt(31.0f)});
    rc->RefreshMonsterTarget(MonsterType::Enemy);
    EXPECT_EQ(attacker->TargetMonster, held.get()) << "31 is not nearer than the recorded 30";
    // 29 is below the recorded 30, so now the target changes.
    auto nearer = Spawn(101, MonsterType::Boss, {0, 0, std::sqrt(29.0f)});
    rc->RefreshMonsterTarget(MonsterType::Enemy);
    EXPECT_EQ(attacker->TargetMonster, nearer.get());
}

TEST_F(BattleFlowTest, HitsOfUnknownOrDestroyedUnitsChangeNothing) {
    SetLevel(1, Points({{7, 101}}));
    Prepare(Points({{0, 1}, {1, 1}}));
    // The id has to be read before the drag, which merges the two equal units and destroys this
    // one. Animation events carrying it can still arrive afterwards.
    int merged = rc->enemyMonsterList[0]->InstanceID();
    Drag(0, 1);
    LogCapture capture;
    MessageCtrl::BroadMessage("OnHandleAttack", merged);
    MessageCtrl::BroadMessage("OnHandleEnterAttack", merged);
    // One text with the id is all that the two messages may leave behind. The opponent keeps its
    // full health, so no hit was dealt in the name of the vanished unit.
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{std::to_string(merged)});
    EXPECT_EQ(rc->bossMonsterList[0]->BloodVaue,
              ConfigData::Instance()->GetMonsterConfigByID(101)->bloodValue);
}

TEST_F(BattleFlowTest, TipsEveryTwentySecondsWhilePreparing) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    int tips = 0;
    // Adds up the values sent with the messages instead of counting calls.
    kept += MessageCtrl::AddListen("OnHandleShowTipText", Delegate<int>([&](int v) { tips += v; }));
    SetLevel(1, Points({{7, 101}}));
    Prepare(Points({{0, 1}}));
    // Tips fall due at 20 and 40 seconds, and the extra second keeps the check clear of the second
    // one.
    world->StepSeconds(41);
    EXPECT_EQ(tips, 2);
    Prepare(Points({{0, 1}})); // a new preparation restarts the count
    // Fifteen seconds into the new count is still short of the next tip.
    world->StepSeconds(15);
    EXPECT_EQ(tips, 2);
}
