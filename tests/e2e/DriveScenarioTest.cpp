// Whole-game scenarios played from outside over the driver's pipes, the way a person
// plays: the program is started, stopped and started again on one data folder.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/DecodedSave.h"
#include "common/TempDir.h"
#include "driver/DriveProcess.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "player/JsonTools.h"
#include "player/UserData.h"

using drive_test::GameProcess;
using json = nlohmann::json;

namespace {

class DriveScenarioTest : public ::testing::Test {
protected:
    /// Starts the program on the test's data folder (a second start finds the save).
    void Launch() {
        game = std::make_unique<GameProcess>(
            std::vector<std::string>{"--headless", "--drive", "--data-dir", dir.str(), "--seed", "3"},
            dir.str() + "/err.log");
        ASSERT_TRUE(game->started());
    }
    json Ask(const json& command, double seconds = 60) {
        auto line = game->Ask(command.dump(), seconds);
        if (!line) return json{{"ok", false}, {"error", "no reply to " + command.dump()}};
        return json::parse(*line, nullptr, false);
    }
    json Ok(const json& command) {
        json reply = Ask(command);
        EXPECT_EQ(reply["ok"], true) << command.dump() << " -> " << reply.dump() << "\n" << game->Log();
        return reply;
    }
    json State() { return Ok({{"cmd", "state"}}); }
    void Step(int frames) { Ok({{"cmd", "step"}, {"frames", frames}}); }
    void ReachBoard() {
        Ok({{"cmd", "until"}, {"panel", "GamePanel"}, {"max_frames", 1800}});
        Step(90); // the opening slides are over
    }
    /// A new player's tutorial up to the first battle: move, buy, merge, the new
    /// unit's panel, start.
    void TutorialToFirstBattle() {
        ReachBoard();
        Ok({{"cmd", "drag"}, {"from", 12}, {"to", 0}});
        Ok({{"cmd", "tap"}, {"name", "AttackBtn"}});
        Ok({{"cmd", "drag"}, {"from", 1}, {"to", 0}});
        Ok({{"cmd", "until"}, {"panel", "MonsterPanel"}, {"max_frames", 120}});
        Step(60);
        Ok({{"cmd", "tap"}, {"name", "ContinueBtn"}});
        Step(60);
        Ok({{"cmd", "tap"}, {"name", "StartBtn"}});
        ASSERT_NE(State()["gameState"], "Ready");
    }
    UserData DecodedSave() { return testing_support::DecodedSave(dir.str()); }

    /// Writes the save the next start finds, enciphered like the game's own.
    void WriteSave(const UserData& record) {
        engine::World world;
        engine::Settings::Load(std::string(DRAGONS_ASSETS_DIR) + "/settings.json");
        std::string error;
        std::string stored = JsonTools::EncodeText(record.ToJson(), error);
        ASSERT_FALSE(stored.empty()) << error;
        std::filesystem::create_directories(dir.path() / "data");
        ASSERT_TRUE(JsonTools::WriteSaveFile(dir.str() + "/data/dragons.korvel", stored, error)) << error;
    }
    /// The centre of what the driver finds by name or path, in screen pixels.
    std::pair<double, double> Centre(const json& find) {
        json r = Ok(find)["rect"];
        if (!r.is_array() || r.size() != 4) return {-1, -1};
        return {r[0].get<double>() + r[2].get<double>() / 2, r[1].get<double>() + r[3].get<double>() / 2};
    }
    /// A finger's drag from a board cell to a screen point, released there.
    void DragCellTo(int cell, std::pair<double, double> to) {
        auto from =
            Centre({{"cmd", "find"}, {"path", "Scene/MonsterPlatform/Platform" + std::to_string(cell)}});
        auto pointer = [&](const char* action, double x, double y) {
            Ok({{"cmd", "pointer"}, {"action", action}, {"x", x}, {"y", y}});
        };
        pointer("down", from.first, from.second);
        for (int i = 1; i <= 8; ++i)
            pointer("move", from.first + (to.first - from.first) * i / 8,
                    from.second + (to.second - from.second) * i / 8);
        pointer("up", to.first, to.second);
        Step(5);
    }
    bool Active(const std::string& name) {
        json reply = Ask({{"cmd", "find"}, {"name", name}});
        return reply["ok"] == true && reply["active"] == true;
    }

    testing_support::TempDir dir;
    std::unique_ptr<GameProcess> game;
};

} // namespace

// A first battle left unfinished keeps level 1 at tutorial step 5. The next start must
// be able to fight it again, and the tutorial then goes on as usual.
TEST_F(DriveScenarioTest, AFirstBattleLeftByAQuitOrAKillCanBeFoughtAgain) {
    enum class Leave { QuitDuringTheBattle, KillDuringTheAdvertisement };
    for (Leave leave : {Leave::QuitDuringTheBattle, Leave::KillDuringTheAdvertisement}) {
        SCOPED_TRACE(leave == Leave::QuitDuringTheBattle ? "quit during the battle" : "kill during the ad");
        dir.Clear();
        Launch();
        TutorialToFirstBattle();
        if (leave == Leave::QuitDuringTheBattle) {
            Step(20);
            Ok({{"cmd", "quit"}});
            EXPECT_EQ(game->Wait(), 0) << game->Log();
        } else {
            // The full-screen advertisement stands before the first result: killed there.
            Ok({{"cmd", "until"}, {"gameState", "Over"}, {"max_frames", 60 * 120}});
            Step(150);
            json state = State();
            ASSERT_EQ(state["panels"], json::array({"GamePanel"})) << "the result has not opened yet";
            game.reset(); // SIGKILL
        }
        UserData saved = DecodedSave();
        ASSERT_EQ(saved.level, 1);
        ASSERT_EQ(saved.tutorialStep, 5);

        Launch();
        ReachBoard();
        json tap = Ok({{"cmd", "tap"}, {"name", "StartBtn"}});
        EXPECT_NE(tap["hit"].get<std::string>().find("StartBtn"), std::string::npos) << tap.dump();
        EXPECT_NE(State()["gameState"], "Ready") << "the start button begins the battle again";
        Ok({{"cmd", "until"}, {"gameState", "Over"}, {"max_frames", 60 * 120}});
        Ok({{"cmd", "until"}, {"panel", "CelebratePanel"}, {"max_frames", 60 * 60}});
        EXPECT_EQ(State()["record"]["level"], 2);
        Ok({{"cmd", "quit"}});
        EXPECT_EQ(game->Wait(), 0) << game->Log();
    }
}

// A full board of unequal units can neither buy nor merge: the recycle target on the
// bottom bar takes one unit, after a confirmation, for part of its price; the freed
// cell takes the next purchase, and the target goes once the board is no longer stuck.
TEST_F(DriveScenarioTest, AStuckBoardRecyclesAUnitDraggedOntoTheBottomBar) {
    UserData record;
    record.level = 5;
    record.tutorialStep = 6;
    record.goldNum = 100;
    record.monsterArr = {1, 2, 3, 4, 5, 6, 7, 8, 51, 52, 53, 54, 55, 56, 57};
    record.attackMaxLv = 8;
    record.longMaxLv = 7;
    WriteSave(record);
    Launch();
    ReachBoard();
    ASSERT_TRUE(Active("RecycleBtn")) << "shown on the stuck board";
    auto bin = Centre({{"cmd", "find"}, {"name", "RecycleBtn"}});

    // Let go over the target, then thought better of it.
    DragCellTo(0, bin);
    ASSERT_TRUE(Active("RecycleConfirm"));
    Ok({{"cmd", "tap"}, {"name", "RecycleNoBtn"}});
    Step(5);
    EXPECT_FALSE(Active("RecycleConfirm"));
    json state = State();
    EXPECT_EQ(state["board"], json(record.monsterArr));
    EXPECT_FLOAT_EQ(state["record"]["goldNum"].get<float>(), 100);

    // Over the target and off it again onto no cell: no question, no change.
    auto beside = std::make_pair(bin.first, bin.second - 150);
    auto from = Centre({{"cmd", "find"}, {"path", "Scene/MonsterPlatform/Platform0"}});
    Ok({{"cmd", "pointer"}, {"action", "down"}, {"x", from.first}, {"y", from.second}});
    Ok({{"cmd", "pointer"}, {"action", "move"}, {"x", bin.first}, {"y", bin.second}});
    Ok({{"cmd", "pointer"}, {"action", "move"}, {"x", beside.first}, {"y", beside.second}});
    Ok({{"cmd", "pointer"}, {"action", "up"}, {"x", beside.first}, {"y", beside.second}});
    Step(5);
    EXPECT_FALSE(Active("RecycleConfirm"));
    EXPECT_EQ(State()["board"], json(record.monsterArr));

    // Confirmed: the cell is free, part of the price comes back.
    DragCellTo(0, bin);
    ASSERT_TRUE(Active("RecycleConfirm"));
    Ok({{"cmd", "tap"}, {"name", "RecycleOkBtn"}});
    Step(5);
    state = State();
    EXPECT_EQ(state["board"][0], -1);
    const float refunded = state["record"]["goldNum"].get<float>() - 100;
    EXPECT_GT(refunded, 0);
    EXPECT_FALSE(Active("RecycleBtn")) << "a board with a free cell is not stuck";

    // The next dragon lands there; it cost twice the refund of a first-level dragon.
    const float before = state["record"]["goldNum"].get<float>();
    Ok({{"cmd", "tap"}, {"name", "AttackBtn"}});
    state = State();
    EXPECT_EQ(state["board"][0], 1);
    EXPECT_NEAR(before - state["record"]["goldNum"].get<float>(), 2 * refunded, 0.01);

    Ok({{"cmd", "quit"}});
    EXPECT_EQ(game->Wait(), 0) << game->Log();
    EXPECT_EQ(DecodedSave().monsterArr[0], 1);
}
