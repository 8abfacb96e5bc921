// Whole-game scenarios played from outside over the driver's pipes, the way a person
// plays: the program is started, stopped and started again on one data folder.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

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
    UserData DecodedSave() {
        engine::World world;
        engine::Settings::Load(std::string(DRAGONS_ASSETS_DIR) + "/settings.json");
        std::string stored, text, error;
        UserData record;
        EXPECT_TRUE(JsonTools::ReadSaveFile(dir.str() + "/data/dragons.korvel", stored, error)) << error;
        EXPECT_TRUE(JsonTools::DecodeText(stored, text, error)) << error;
        EXPECT_TRUE(UserData::FromJson(text, record, error)) << error;
        return record;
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
