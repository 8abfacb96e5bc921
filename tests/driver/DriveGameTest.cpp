// The whole game played from outside: the dragons program started by the test, driven
// over its pipes the way a person plays (taps and drags).

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

/// A pipe session of a new player's game.
class DriveGameTest : public ::testing::Test {
protected:
    json Ask(const json& command, double seconds = 60) {
        auto line = game.Ask(command.dump(), seconds);
        if (!line) return json{{"ok", false}, {"error", "no reply to " + command.dump()}};
        return json::parse(*line, nullptr, false);
    }
    json Ok(const json& command) {
        json reply = Ask(command);
        EXPECT_EQ(reply["ok"], true) << command.dump() << " -> " << reply.dump() << "\n" << game.Log();
        return reply;
    }
    json State() { return Ok({{"cmd", "state"}}); }
    /// Steps until the named button holds still (its opening animation is over).
    void Settle(int frames = 90) { Ok({{"cmd", "step"}, {"frames", frames}}); }

    /// The player record as the save file holds it.
    UserData DecodedSave() { return testing_support::DecodedSave(dir.str()); }

    testing_support::TempDir dir;
    GameProcess game{{"--headless", "--drive", "--data-dir", dir.str(), "--seed", "5"},
                     dir.str() + "/err.log"};
};

int Units(const json& board) {
    int n = 0;
    for (const auto& id : board)
        n += id.get<int>() != -1;
    return n;
}

} // namespace

TEST_F(DriveGameTest, NewPlayerBuysMergesByDragWinsLevelOneAndTheSaveKeepsTheLevel) {
    // Loading, login and the five-second bar, then the main screen.
    Ok({{"cmd", "until"}, {"panel", "GamePanel"}, {"max_frames", 1800}});
    json state = State();
    EXPECT_EQ(state["gameState"], "Ready");
    EXPECT_EQ(state["record"]["level"], 1);
    EXPECT_EQ(state["record"]["tutorialStep"], 0);
    ASSERT_EQ(state["board"].size(), 15u);
    EXPECT_EQ(state["board"][11], 51);
    EXPECT_EQ(state["board"][12], 1);
    Settle();

    // The hand asks for a drag first: the dragon moves to the first cell.
    Ok({{"cmd", "drag"}, {"from", 12}, {"to", 0}});
    state = State();
    EXPECT_EQ(state["board"][0], 1);
    EXPECT_EQ(state["board"][12], -1);
    EXPECT_EQ(state["record"]["tutorialStep"], 1);

    // A dragon bought with gold takes the lowest free cell.
    const float gold = state["record"]["goldNum"].get<float>();
    json tap = Ok({{"cmd", "tap"}, {"name", "AttackBtn"}});
    EXPECT_NE(tap["hit"].get<std::string>().find("AttackBtn"), std::string::npos);
    state = State();
    EXPECT_EQ(state["board"][1], 1);
    EXPECT_LT(state["record"]["goldNum"].get<float>(), gold);

    // Dragged onto its equal, it merges: one unit of the next level on the target.
    Ok({{"cmd", "drag"}, {"from", 1}, {"to", 0}});
    state = State();
    EXPECT_EQ(state["board"][1], -1);
    EXPECT_GT(state["board"][0].get<int>(), 1);
    EXPECT_EQ(Units(state["board"]), 2);
    EXPECT_EQ(state["record"]["monsterArr"], state["board"]) << "the board is saved at once";
    int onBoard = 0, opponents = 0;
    for (const auto& unit : state["units"]) {
        if (unit["side"] == "Boss") {
            ++opponents;
            EXPECT_EQ(unit["cell"], -1);
        } else {
            ++onBoard;
            ASSERT_GE(unit["cell"].get<int>(), 0) << unit.dump();
            EXPECT_EQ(unit["id"], state["board"][unit["cell"].get<int>()]) << unit.dump();
        }
        EXPECT_EQ(unit["hp"], unit["maxHp"]) << unit.dump();
    }
    EXPECT_EQ(onBoard, 2);
    EXPECT_GT(opponents, 0);

    // A first-time unit shows its panel over the board: the start button under it does
    // not get a tap; the panel's own button closes it.
    Ok({{"cmd", "until"}, {"panel", "MonsterPanel"}, {"max_frames", 120}});
    Settle(60);
    const json before = State()["record"];
    tap = Ok({{"cmd", "tap"}, {"name", "StartBtn"}});
    EXPECT_EQ(tap["hit"].get<std::string>().find("StartBtn"), std::string::npos) << tap.dump();
    EXPECT_EQ(State()["gameState"], "Ready");
    EXPECT_EQ(State()["record"], before);
    Ok({{"cmd", "tap"}, {"name", "ContinueBtn"}});
    Settle(60);
    EXPECT_EQ(State()["panels"], json::array({"GamePanel"}));

    // The battle, won; the result screen raises the level.
    Ok({{"cmd", "tap"}, {"name", "StartBtn"}});
    EXPECT_NE(State()["gameState"], "Ready");
    Ok({{"cmd", "until"}, {"gameState", "Over"}, {"max_frames", 60 * 120}});
    Ok({{"cmd", "until"}, {"panel", "CelebratePanel"}, {"max_frames", 600}});
    state = State();
    EXPECT_EQ(state["record"]["level"], 2);
    for (const auto& unit : state["units"])
        EXPECT_NE(unit["side"], "Boss") << "no opponent is left";

    EXPECT_EQ(Ok({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(game.Wait(), 0) << game.Log();
    UserData saved = DecodedSave();
    EXPECT_EQ(saved.level, 2);
    EXPECT_EQ(saved.tutorialStep, 5);
}

TEST_F(DriveGameTest, BadCommandsDuringAGameAnswerWithErrorsAndTheGameGoesOn) {
    Ok({{"cmd", "until"}, {"panel", "GamePanel"}, {"max_frames", 1800}});
    const json before = State();
    for (const char* line : {"{", R"({"cmd":"jump"})", R"({"cmd":"drag","from":3,"to":15})",
                             R"({"cmd":"drag","from":-2,"to":0})", R"({"cmd":"tap","name":"NoSuchButton"})",
                             R"({"cmd":"until","panel":"Nope"})", R"({"cmd":"pointer","action":"down"})"}) {
        json reply = json::parse(*game.Ask(line), nullptr, false);
        EXPECT_EQ(reply["ok"], false) << line;
        EXPECT_FALSE(reply["error"].get<std::string>().empty()) << line;
    }
    json after = State();
    EXPECT_EQ(after["frame"], before["frame"]) << "a refused command runs no frame";
    EXPECT_EQ(after["board"], before["board"]);
    Ok({{"cmd", "drag"}, {"from", 12}, {"to", 0}});
    EXPECT_EQ(State()["board"][0], 1) << "the session went on";
    game.CloseInput();
    EXPECT_EQ(game.Wait(), 0) << game.Log();
}

TEST_F(DriveGameTest, TheClaimButtonTriesAgainAfterAClosedOrUnreadyVideoAndPaysOnce) {
    // The tutorial's first battle, to its result screen.
    Ok({{"cmd", "until"}, {"panel", "GamePanel"}, {"max_frames", 1800}});
    Settle();
    Ok({{"cmd", "drag"}, {"from", 12}, {"to", 0}});
    Ok({{"cmd", "tap"}, {"name", "AttackBtn"}});
    Ok({{"cmd", "drag"}, {"from", 1}, {"to", 0}});
    Ok({{"cmd", "until"}, {"panel", "MonsterPanel"}, {"max_frames", 120}});
    Settle(60);
    Ok({{"cmd", "tap"}, {"name", "ContinueBtn"}});
    Settle(60);
    Ok({{"cmd", "tap"}, {"name", "StartBtn"}});
    Ok({{"cmd", "until"}, {"panel", "CelebratePanel"}, {"max_frames", 60 * 120}});
    Settle(30);
    auto panels = [&] { return State()["panels"].dump(); };
    const float gold = State()["record"]["goldNum"].get<float>();

    // The video starts, and the player closes it before its end (its button at the
    // bottom right): no reward, the screen stays.
    Ok({{"cmd", "tap"}, {"name", "ClaimBtn"}});
    Settle(30);
    Ok({{"cmd", "tap"}, {"x", 890}, {"y", 2220}});
    Settle(5);
    EXPECT_NE(panels().find("CelebratePanel"), std::string::npos);
    EXPECT_FLOAT_EQ(State()["record"]["goldNum"].get<float>(), gold);
    // At once the next video is still loading: the tip says so.
    Ok({{"cmd", "tap"}, {"name", "ClaimBtn"}});
    EXPECT_NE(panels().find("TipPanel"), std::string::npos) << "the press was heard";
    // Later the press plays a video to its end, which pays, once, and closes the screen.
    Settle(240);
    Ok({{"cmd", "tap"}, {"name", "ClaimBtn"}});
    Settle(600);
    EXPECT_EQ(panels().find("CelebratePanel"), std::string::npos) << panels();
    const float paid = State()["record"]["goldNum"].get<float>();
    EXPECT_GT(paid, gold);
    Settle(600);
    EXPECT_FLOAT_EQ(State()["record"]["goldNum"].get<float>(), paid);
    EXPECT_EQ(Ok({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(game.Wait(), 0) << game.Log();
}
