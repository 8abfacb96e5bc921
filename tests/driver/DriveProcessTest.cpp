// The driver as a program: a pipe session and a port session of the real dragons
// process, started by the test and spoken to over its pipes and its loopback port.

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/TempDir.h"
#include "driver/DriveProcess.h"

using drive_test::GameProcess;
using drive_test::PortClient;
using json = nlohmann::json;

namespace {

json Parse(const std::optional<std::string>& line) {
    if (!line) return json();
    return json::parse(*line, nullptr, false);
}

} // namespace

TEST(DriveProcessTest, PipeSessionAnswersEveryLineAndQuitsCleanly) {
    testing_support::TempDir dir;
    GameProcess game({"--headless", "--drive", "--data-dir", dir.str(), "--seed", "3"},
                     dir.str() + "/err.log");
    ASSERT_TRUE(game.started());

    json state = Parse(game.Ask(R"({"cmd":"state"})"));
    ASSERT_EQ(state["ok"], true) << game.Log();
    EXPECT_EQ(state["frame"], 0) << "nothing runs until a command steps the clock";
    EXPECT_EQ(Parse(game.Ask(R"({"cmd":"step","frames":12})"))["frame"], 12);
    EXPECT_EQ(Parse(game.Ask(R"({"cmd":"state"})"))["frame"], 12);

    for (const char* bad : {"{oops", R"({"cmd":"dance"})", R"({"cmd":"drag","from":0,"to":99})",
                            R"({"cmd":"find","name":"NoSuchObject"})"}) {
        json reply = Parse(game.Ask(bad));
        EXPECT_EQ(reply["ok"], false) << bad;
        EXPECT_TRUE(reply["error"].is_string()) << bad;
    }
    EXPECT_EQ(Parse(game.Ask(R"({"cmd":"step","frames":3})"))["frame"], 15) << "the session went on";

    EXPECT_EQ(Parse(game.Ask(R"({"cmd":"quit"})"))["ok"], true);
    EXPECT_EQ(game.Wait(), 0) << game.Log();
    EXPECT_FALSE(game.ReadLine(1)) << "nothing but replies on standard output";
}

TEST(DriveProcessTest, EndOfInputEndsTheSessionCleanly) {
    testing_support::TempDir dir;
    GameProcess game({"--headless", "--drive", "--data-dir", dir.str()}, dir.str() + "/err.log");
    EXPECT_EQ(Parse(game.Ask(R"({"cmd":"step","frames":2})"))["ok"], true);
    game.Send(R"({"cmd":"step","frames":1})"); // answered before the end is seen
    game.CloseInput();
    EXPECT_EQ(Parse(game.ReadLine())["frame"], 3);
    EXPECT_EQ(game.Wait(), 0) << game.Log();
}

TEST(DriveProcessTest, PortSessionWantsTheTokenFirst) {
    testing_support::TempDir dir;
    GameProcess game({"--headless", "--drive-port", "0", "--data-dir", dir.str()}, dir.str() + "/err.log");
    int port = game.ListeningPort();
    ASSERT_GT(port, 0) << game.Log();

    const std::string tokenFile = dir.str() + "/drive.token";
    struct stat st {};
    ASSERT_EQ(::stat(tokenFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string token;
    std::ifstream(tokenFile) >> token;
    EXPECT_EQ(game.Log().find(token), std::string::npos) << "the token is never logged";

    const std::vector<std::string> wrongFirstLines = {R"({"token":"not-the-token"})", R"({"cmd":"state"})",
                                                      "{\"token\":\"" + token + "x\"}", "hello"};
    for (const std::string& first : wrongFirstLines) {
        PortClient stranger(port);
        ASSERT_TRUE(stranger.connected());
        EXPECT_FALSE(stranger.Ask(first, 5)) << first;
        EXPECT_TRUE(stranger.ClosedBy(5)) << first;
    }

    PortClient client(port);
    EXPECT_EQ(Parse(client.Ask("{\"token\":\"" + token + "\"}"))["ok"], true);
    {
        PortClient second(port);
        EXPECT_TRUE(second.ClosedBy(5)) << "one client at a time";
    }
    json state = Parse(client.Ask(R"({"cmd":"state"})"));
    EXPECT_EQ(state["ok"], true);
    json step = Parse(client.Ask(R"({"cmd":"step","frames":2})"));
    EXPECT_GE(step["frame"].get<int>(), state["frame"].get<int>() + 2) << "frames run on their own";
    EXPECT_EQ(Parse(client.Ask("bad"))["ok"], false);
    EXPECT_EQ(Parse(client.Ask(R"({"cmd":"quit"})"))["ok"], true);
    EXPECT_EQ(game.Wait(), 0) << game.Log();
    EXPECT_NE(::stat(tokenFile.c_str(), &st), 0) << "the token file goes with the session";
}

TEST(DriveProcessTest, PortSessionTakesAGivenToken) {
    testing_support::TempDir dir;
    GameProcess game(
        {"--headless", "--drive-port", "0", "--drive-token", "given-secret", "--data-dir", dir.str()},
        dir.str() + "/err.log");
    int port = game.ListeningPort();
    ASSERT_GT(port, 0) << game.Log();
    struct stat st {};
    EXPECT_NE(::stat((dir.str() + "/drive.token").c_str(), &st), 0) << "a given token is not written down";
    PortClient client(port);
    EXPECT_EQ(Parse(client.Ask(R"({"token":"given-secret"})"))["ok"], true);
    EXPECT_EQ(Parse(client.Ask(R"({"cmd":"quit"})"))["ok"], true);
    EXPECT_EQ(game.Wait(), 0) << game.Log();
}
