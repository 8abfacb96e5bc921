// The player-data manager: loading on first use, every change saved, caps, queries.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <vector>

#include "PlayerFixture.h"
#include "config/ConfigData.h"
#include "engine/Debug.h"
#include "player/JsonTools.h"
#include "player/UserdataCtrl.h"

namespace {

/// The record on storage once the manager's writer has caught up.
UserData Saved() {
    // Changes reach storage through a writer that may lag behind, so it is flushed before the file
    // is read. HasInstance comes first because Instance() would create a manager, and with it a
    // default save, just by being asked.
    if (UserdataCtrl::HasInstance()) UserdataCtrl::Instance()->Flush();
    return JsonTools::ReadJson<UserData>("dragons.korvel");
}

// Fetched anew on each call, since tests release the manager and a kept reference would then point
// to the old one.
UserdataCtrl& Ctrl() {
    return *UserdataCtrl::Instance();
}

} // namespace

class UserdataCtrlTest : public PlayerFixture {};

TEST_F(UserdataCtrlTest, FirstUseLoadsTheSavedRecord) {
    UserData saved;
    saved.level = 12;
    saved.goldNum = 99.5f;
    // The record has to be on storage before the first Ctrl() below, as that call is what loads
    // it.
    JsonTools::WriteJson("dragons.korvel", saved);

    EXPECT_EQ(Ctrl().fileName, "dragons.korvel");
    EXPECT_EQ(Ctrl().Level(), 12);
    EXPECT_EQ(Ctrl().GoldCost(), 99.5f);
    EXPECT_EQ(Ctrl().MonsterArr(), saved.monsterArr);
}

TEST_F(UserdataCtrlTest, FirstLaunchCreatesTheDefaultSave) {
    // This has to be checked before any use of Ctrl(), which writes the file.
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    EXPECT_EQ(Ctrl().UserData, UserData());
    EXPECT_TRUE(std::filesystem::exists(SavePath()));
    EXPECT_EQ(Mirror().empty(), false);
}

TEST_F(UserdataCtrlTest, EveryChangeIsSavedAtOnce) {
    struct Row {
        const char* name;
        std::function<void()> change;
        std::function<bool(const UserData&)> check;
    };
    // Each row pairs a change with the value it leaves in a default record. UpdateGold adds its
    // argument, so 2 - 1.5 gives 0.5. For the purchase levels 0 means one step up, from 1 to 2,
    // and another number is taken as the new level.
    const Row rows[] = {
        {"UpdateGold", [] { Ctrl().UpdateGold(-1.5f); }, [](const UserData& d) { return d.goldNum == 0.5f; }},
        {"UpdateLeftLevel", [] { Ctrl().UpdateLeftLevel(0); },
         [](const UserData& d) { return d.leftLevel == 2; }},
        {"UpdateRightLevel", [] { Ctrl().UpdateRightLevel(9); },
         [](const UserData& d) { return d.rightLevel == 9; }},
        {"UpdateUserLevel", [] { Ctrl().UpdateUserLevel(); }, [](const UserData& d) { return d.level == 2; }},
        {"UpdateGameCount", [] { Ctrl().UpdateGameCount(); },
         [](const UserData& d) { return d.gameCount == 1; }},
        {"UpdateTutorialStep", [] { Ctrl().UpdateTutorialStep(4); },
         [](const UserData& d) { return d.tutorialStep == 4; }},
        {"UpdateSceneId", [] { Ctrl().UpdateSceneId(3); }, [](const UserData& d) { return d.sceneId == 3; }},
        {"AddScene", [] { Ctrl().AddScene(3); },
         [](const UserData& d) {
             return d.sceneList == std::vector<int>{2, 3};
         }},
        {"UpdateMusicState", [] { Ctrl().UpdateMusicState(0); },
         [](const UserData& d) { return d.musicState == 0; }},
        {"UpdateSoundState", [] { Ctrl().UpdateSoundState(0); },
         [](const UserData& d) { return d.soundState == 0; }},
        {"UpdateVibState", [] { Ctrl().UpdateVibState(0); },
         [](const UserData& d) { return d.vibState == 0; }},
        {"UpdateAttackMaxLv", [] { EXPECT_TRUE(Ctrl().UpdateAttackMaxLv(5)); },
         [](const UserData& d) { return d.attackMaxLv == 5; }},
        {"UpdateLongMaxLv", [] { EXPECT_TRUE(Ctrl().UpdateLongMaxLv(55)); },
         [](const UserData& d) { return d.longMaxLv == 55; }},
        {"UpdateRateState", [] { Ctrl().UpdateRateState(1); },
         [](const UserData& d) { return d.rateState == 1; }},
        {"UpdateRateTimestamp", [] { Ctrl().UpdateRateTimestamp(); },
         [](const UserData& d) { return d.rateTimestamp == UserData::ToTimestamp(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Running the fixture's own steps by hand gives each row a new record, so the checks can
        // count from the defaults and no row sees the change of the one before.
        TearDown();
        SetUp();
        // A fixed clock makes the stamp and the later ToTimestamp() in the check give the same
        // second.
        UserData::SetClock([] { return std::time_t{1700000000}; });
        row.change();
        EXPECT_TRUE(row.check(Ctrl().UserData));
        // The whole record is compared, so a save that wrote the changed field but lost another
        // would fail as well.
        EXPECT_EQ(Saved(), Ctrl().UserData);
    }
}

TEST_F(UserdataCtrlTest, UnchangedValuesStillSave) {
    Ctrl().UpdateAttackMaxLv(5);
    // A direct change does not save by itself, which makes it a marker: 30 can reach storage only
    // if one of the refused updates below still writes the record.
    Ctrl().UserData.level = 30; // changed directly, not yet saved
    // The result tells whether the maximum was raised. 5 is already stored here, and 1 is the
    // default for the other one.
    EXPECT_FALSE(Ctrl().UpdateAttackMaxLv(5));
    EXPECT_FALSE(Ctrl().UpdateLongMaxLv(1));
    EXPECT_EQ(Saved().level, 30);

    Ctrl().UserData.level = 31;
    Ctrl().AddScene(2); // already unlocked
    EXPECT_EQ(Saved().sceneList, std::vector<int>{2});
    EXPECT_EQ(Saved().level, 31);
}

TEST_F(UserdataCtrlTest, PurchaseAndPlayerLevelCaps) {
    struct Row {
        int start, argument, expected;
    };
    constexpr int Top = std::numeric_limits<int>::max();
    // An argument of 0 moves up one step and stops at 60: 59 gives 60, 60 stays, and 75 comes down
    // to 60. A given level is stored without that cap, so 1 with 75 gives 75. Top checks that the
    // step is never worked out as Top + 1, which would overflow an int.
    const Row purchase[] = {{59, 0, 60}, {60, 0, 60}, {1, 75, 75}, {75, 0, 60}, {3, 0, 4}, {Top, 0, 60}};
    for (const auto& row : purchase) {
        Ctrl().UserData.leftLevel = row.start;
        Ctrl().UserData.rightLevel = row.start;
        Ctrl().UpdateLeftLevel(row.argument);
        Ctrl().UpdateRightLevel(row.argument);
        EXPECT_EQ(Ctrl().LeftLevel(), row.expected) << row.start << " " << row.argument;
        EXPECT_EQ(Ctrl().RightLevel(), row.expected) << row.start << " " << row.argument;
    }
    // The player level has its own cap of 230. A start of Top must come down to it without
    // overflowing first.
    for (auto [start, expected] : {std::pair{229, 230}, {230, 230}, {Top, 230}, {1, 2}}) {
        Ctrl().UserData.level = start;
        Ctrl().UpdateUserLevel();
        EXPECT_EQ(Ctrl().Level(), expected) << start;
    }
    // The last row went from 1 to 2, so that is the level storage must hold.
    EXPECT_EQ(Saved().level, 2);
    Ctrl().UserData.gameCount = Top;
    Ctrl().UpdateGameCount();
    EXPECT_EQ(Ctrl().GameCount(), Top) << "the count stops at the top instead of wrapping";
}

TEST_F(UserdataCtrlTest, HostileSaveValuesAreBroughtBackToWhatTheGameWrites) {
    constexpr int Top = std::numeric_limits<int>::max();
    struct Case {
        const char* json;
        std::function<void(UserData&)> expect; // the default record changed as the game reads it
        const char* change;                    // part of the error line
    };
    // Each text breaks one or two limits, and its function states the record that must come out.
    // Levels are clamped to 1 and their cap, but a board cell outside 1 to 100 is emptied and not
    // clamped: 101 becomes -1 while 100 stays. A 16th cell is cut off. A gameCount of Top loads as
    // Top - 1, so one more game can still be counted.
    const Case cases[] = {
        {R"({"level":2147483647})", [](UserData& r) { r.level = 230; }, "level 2147483647 -> 230"},
        {R"({"level":-3})", [](UserData& r) { r.level = 1; }, "level -3 -> 1"},
        {R"({"gameCount":2147483647})", [&](UserData& r) { r.gameCount = Top - 1; }, "gameCount"},
        {R"({"gameCount":-1})", [](UserData& r) { r.gameCount = 0; }, "gameCount -1 -> 0"},
        {R"({"leftLevel":2147483647,"rightLevel":0})",
         [](UserData& r) { r.leftLevel = 60, r.rightLevel = 1; },
         "leftLevel 2147483647 -> 60, rightLevel 0 -> 1"},
        {R"({"goldNum":-5})", [](UserData& r) { r.goldNum = 0; }, "goldNum"},
        {R"({"monsterArr":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,-1]})",
         [](UserData& r) { r.monsterArr.assign(15, 1); }, "monsterArr of 16 cells -> 15"},
        {R"({"monsterArr":[0,101,-7,100,50,51,1,-1,-1,-1,-1,-1,-1,-1,9999]})",
         [](UserData& r) { r.monsterArr = {-1, -1, -1, 100, 50, 51, 1, -1, -1, -1, -1, -1, -1, -1, -1}; },
         "monsterArr[0] 0 -> -1, monsterArr[1] 101 -> -1, monsterArr[2] -7 -> -1"},
        {R"({"tutorialStep":-1})", [](UserData& r) { r.tutorialStep = 0; }, "tutorialStep -1 -> 0"},
        {R"({"tutorialStep":4})", [](UserData& r) { r.tutorialStep = 3; }, "tutorialStep 4 -> 3"},
        {R"({"tutorialStep":7})", [](UserData& r) { r.tutorialStep = 6; }, "tutorialStep 7 -> 6"},
        {R"({"tutorialStep":2147483647})", [](UserData& r) { r.tutorialStep = 6; }, "tutorialStep"},
        {R"({"attackMaxLv":2147483647,"longMaxLv":0})",
         [](UserData& r) { r.attackMaxLv = 50, r.longMaxLv = 1; }, "attackMaxLv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Without the manager being released, Ctrl() below would return the record already in
        // memory and never read the new file.
        if (UserdataCtrl::HasInstance()) UserdataCtrl::Instance()->Release();
        std::string error;
        // The text is encoded and written straight to the save file, because going through a
        // UserData would need a record that already holds the bad values.
        const std::string stored = JsonTools::EncodeText(c.json, error);
        std::filesystem::create_directories(AppPath::JsonPath());
        ASSERT_TRUE(JsonTools::WriteSaveFile(SavePath(), stored, error)) << error;

        // Capturing starts once the file is written, so only lines from the load are counted.
        engine::LogCapture log;
        UserData expected;
        // Fields that the text leaves out load as defaults, so the expected record is a default
        // one with just the corrections applied.
        c.expect(expected);
        EXPECT_EQ(Ctrl().UserData, expected);
        // All corrections of one load share a single line, as in the case where leftLevel and
        // rightLevel are both changed.
        ASSERT_EQ(log.Errors().size(), 1u);
        // rfind with a start position of 0 can match only at the beginning, so this tests for the
        // prefix.
        EXPECT_EQ(log.Errors()[0].rfind("the save holds values the game cannot write, corrected: ", 0), 0u);
        EXPECT_NE(log.Errors()[0].find(c.change), std::string::npos) << log.Errors()[0];
    }

    // Every value the game writes loads as it is, without a line.
    if (UserdataCtrl::HasInstance()) UserdataCtrl::Instance()->Release();
    // These values sit on the edges of what is allowed: level 230, a purchase level of 60, and
    // cells 1, 50, 51 and 100. A limit drawn one too tight would change the record and log a line.
    UserData played;
    played.level = 230, played.gameCount = 5000, played.leftLevel = 60, played.tutorialStep = 5;
    played.monsterArr = {1, 50, 51, 100, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2};
    JsonTools::WriteJson("dragons.korvel", played);
    engine::LogCapture log;
    EXPECT_EQ(Ctrl().UserData, played);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(UserdataCtrlTest, RatingPromptIsDueOncePerDayEveryThirdGame) {
    ScopedTimeZone zone("CST-8");
    // This is 02:00 UTC, which the zone above turns into 10:00. The steps of 13 and 15 hours then
    // fall on either side of local midnight.
    const std::time_t day = 1704420000; // 2024-01-05 10:00 local
    UserData::SetClock([day] { return day; });

    EXPECT_TRUE(Ctrl().IsRate()); // new record: never prompted, 0 games, no answer
    // The stamp is the day's prompt: from here on IsRate() answers no until the local date
    // changes.
    Ctrl().UpdateRateTimestamp();
    EXPECT_FALSE(Ctrl().IsRate());
    UserData::SetClock([day] { return day + 13 * 3600; }); // 23:00 the same day
    EXPECT_FALSE(Ctrl().IsRate());
    UserData::SetClock([day] { return day + 15 * 3600; }); // 01:00 the next day
    EXPECT_TRUE(Ctrl().IsRate());

    // The clock still stands on the day after the stamp and no answer is stored, so only the game
    // count decides here: multiples of three are due.
    for (auto [games, due] : {std::pair{1, false}, {2, false}, {3, true}, {6, true}}) {
        Ctrl().UserData.gameCount = games;
        EXPECT_EQ(Ctrl().IsRate(), due) << games;
    }
    // With 6 games and a new day the prompt would be due, so the stored answer alone turns it off.
    Ctrl().UpdateRateState(1);
    EXPECT_FALSE(Ctrl().IsRate());
}

TEST_F(UserdataCtrlTest, QueriesDoNotSave) {
    Ctrl(); // loads and creates the save
    const std::string before = testing_support::ReadBytes(SavePath());
    // Level 50 exists only in memory. If a query saved the record, the file would take it on and
    // its bytes would change.
    Ctrl().UserData.level = 50;
    EXPECT_TRUE(Ctrl().IsExistScene(2));
    EXPECT_FALSE(Ctrl().IsExistScene(3));
    (void)Ctrl().IsRate();
    EXPECT_EQ(testing_support::ReadBytes(SavePath()), before);
}

TEST_F(UserdataCtrlTest, StoredBoardRecomputesTheCombatValue) {
    // Three units are entered in the shared configuration by id, each with the attack value that
    // the sum below looks up.
    for (auto [id, attack] : {std::pair{1, 10}, {2, 25}, {51, 7}}) {
        auto config = std::make_shared<MonsterConfig>();
        config->id = id;
        config->reduceValue = attack;
        ConfigData::Instance()->monsterDic.Set(id, config);
    }
    std::vector<int> board(15, -1);
    board[0] = 2, board[3] = 1, board[4] = 51, board[14] = 51;

    engine::LogCapture log;
    Ctrl().UpdateMonsterArr(board);
    // Each occupied cell adds its unit's attack, so the two cells with unit 51 count 7 each, and
    // empty cells add nothing: 25 + 10 + 7 + 7 = 49.
    EXPECT_EQ(Ctrl().CombatValue(), 25 + 10 + 7 + 7);
    EXPECT_EQ(Saved().monsterArr, board);
    EXPECT_EQ(Saved().combatValue, 49);

    board[5] = 999; // no such unit: left out, reported once
    Ctrl().UpdateMonsterArr(board);
    EXPECT_EQ(Ctrl().CombatValue(), 49);
    // The capture has run since before the first board, so the single line also shows that neither
    // known units nor empty cells are reported.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"the monster config is null 999"});

    Ctrl().UpdateMonsterArr(std::vector<int>(15, -1));
    // The value is worked out anew from each board. A running total would still stand at 49 here.
    EXPECT_EQ(Ctrl().CombatValue(), 0);
}
