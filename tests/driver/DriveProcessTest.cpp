// The driver as a program: a pipe session and a port session of the real dragons
// process, started by the test and spoken to over its pipes and its loopback port.

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/TempDir.h"
#include "driver/DriveProcess.h"

using drive_test::GameProcess;
using drive_test::PortClient;
using json = nlohmann::json;

namespace {

// A missing reply becomes a null value, on which a lookup such as ["ok"] gives null, so the
// expectation fails and no empty optional is read. The false argument keeps the parser from
// throwing on malformed text; it gives a discarded value instead.
json Parse(const std::optional<std::string>& line) {
    if (!line) return json();
    return json::parse(*line, nullptr, false);
}

} // namespace

// Follows the frame counter through a pipe session: 0 at the start, 12 after a step of 12, still
// 12 after a read, and 15 after a step of 3.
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
    // 12 + 3 = 15 also shows that the four refused lines ran no frame and left no stray reply in
    // the pipe, which would have been read here instead.
    EXPECT_EQ(Parse(game.Ask(R"({"cmd":"step","frames":3})"))["frame"], 15) << "the session went on";

    EXPECT_EQ(Parse(game.Ask(R"({"cmd":"quit"})"))["ok"], true);
    EXPECT_EQ(game.Wait(), 0) << game.Log();
    // The program has exited, so its end of the pipe is closed and the read ends at once with
    // none. A leftover line would be returned here.
    EXPECT_FALSE(game.ReadLine(1)) << "nothing but replies on standard output";
}

// Closing standard input is the other way to end a pipe session; like quit, it must give exit code
// 0.
TEST(DriveProcessTest, EndOfInputEndsTheSessionCleanly) {
    testing_support::TempDir dir;
    GameProcess game({"--headless", "--drive", "--data-dir", dir.str()}, dir.str() + "/err.log");
    EXPECT_EQ(Parse(game.Ask(R"({"cmd":"step","frames":2})"))["ok"], true);
    game.Send(R"({"cmd":"step","frames":1})"); // answered before the end is seen
    // The bytes already written stay in the pipe after the close, so the program reads the last
    // command before it meets the end of input.
    game.CloseInput();
    // The two frames of the first step and the one of the second make 3.
    EXPECT_EQ(Parse(game.ReadLine())["frame"], 3);
    EXPECT_EQ(game.Wait(), 0) << game.Log();
}

// Port 0 lets the system choose a free port, so parallel runs do not collide. The real number is
// then read from the program's log.
TEST(DriveProcessTest, PortSessionWantsTheTokenFirst) {
    testing_support::TempDir dir;
    GameProcess game({"--headless", "--drive-port", "0", "--data-dir", dir.str()}, dir.str() + "/err.log");
    // This wait also orders the test: the token file is looked at only after the program has
    // reported that it listens.
    int port = game.ListeningPort();
    ASSERT_GT(port, 0) << game.Log();

    const std::string tokenFile = dir.str() + "/drive.token";
    struct stat st {};
    ASSERT_EQ(::stat(tokenFile.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string token;
    std::ifstream(tokenFile) >> token;
    EXPECT_EQ(game.Log().find(token), std::string::npos) << "the token is never logged";

    // The four ways to get it wrong: another token, a command with no token before it, the right
    // token with one character too many, and a line that is not JSON.
    const std::vector<std::string> wrongFirstLines = {R"({"token":"not-the-token"})", R"({"cmd":"state"})",
                                                      "{\"token\":\"" + token + "x\"}", "hello"};
    for (const std::string& first : wrongFirstLines) {
        // Lives for one round only. Its destructor closes the socket, so the next connection does
        // not meet a session that is still taken.
        PortClient stranger(port);
        ASSERT_TRUE(stranger.connected());
        EXPECT_FALSE(stranger.Ask(first, 5)) << first;
        // An empty answer alone could mean a timeout. ClosedBy also asks whether the stream has
        // ended, which proves that the server hung up.
        EXPECT_TRUE(stranger.ClosedBy(5)) << first;
    }

    PortClient client(port);
    EXPECT_EQ(Parse(client.Ask("{\"token\":\"" + token + "\"}"))["ok"], true);
    {
        // Made while the first client is still connected. The server is expected to close it
        // before it sends anything.
        PortClient second(port);
        EXPECT_TRUE(second.ClosedBy(5)) << "one client at a time";
    }
    json state = Parse(client.Ask(R"({"cmd":"state"})"));
    EXPECT_EQ(state["ok"], true);
    json step = Parse(client.Ask(R"({"cmd":"step","frames":2})"));
    // At least two more, not exactly two: a port session goes on running frames between the
    // commands, unlike a pipe session.
    EXPECT_GE(step["frame"].get<int>(), state["frame"].get<int>() + 2) << "frames run on their own";
    // At the wall clock's pace, even with no window to pace it: an idle session does
    // not spin through frames (an upper bound only; a busy machine may run fewer).
    const double since = drive_test::Now();
    const int from = step["frame"];
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const int frames = Parse(client.Ask(R"({"cmd":"state"})"))["frame"].get<int>() - from;
    // The bound uses the time really elapsed, so a late wake-up raises it as well. After exactly
    // one second it is 60 + 10 = 70 frames; the ten cover the exchange of messages around the
    // measurement.
    EXPECT_LE(frames, 60 * (drive_test::Now() - since) + 10);
    EXPECT_EQ(Parse(client.Ask("bad"))["ok"], false);
    EXPECT_EQ(Parse(client.Ask(R"({"cmd":"quit"})"))["ok"], true);
    EXPECT_EQ(game.Wait(), 0) << game.Log();
    EXPECT_NE(::stat(tokenFile.c_str(), &st), 0) << "the token file goes with the session";
}

// With the token on the command line the program needs no file to hand it over, but it must warn
// that the option exposes it.
TEST(DriveProcessTest, PortSessionTakesAGivenToken) {
    testing_support::TempDir dir;
    GameProcess game(
        {"--headless", "--drive-port", "0", "--drive-token", "given-secret", "--data-dir", dir.str()},
        dir.str() + "/err.log");
    int port = game.ListeningPort();
    ASSERT_GT(port, 0) << game.Log();
    struct stat st {};
    EXPECT_NE(::stat((dir.str() + "/drive.token").c_str(), &st), 0) << "a given token is not written down";
    EXPECT_NE(game.Log().find("warning: --drive-token shows the token"), std::string::npos) << game.Log();
    PortClient client(port);
    EXPECT_EQ(Parse(client.Ask(R"({"token":"given-secret"})"))["ok"], true);
    EXPECT_EQ(Parse(client.Ask(R"({"cmd":"quit"})"))["ok"], true);
    EXPECT_EQ(game.Wait(), 0) << game.Log();
}

// Each case runs the program three times on one data directory: first to create the player, then
// the run that gets the signal, then a fresh one that reads back what was saved.
TEST(DriveProcessTest, AStopSignalEndsEveryKindOfRunAsQuitDoes) {
    // The music switch flipped, then a signal at once, before the save writer could
    // have had its turn: the change is kept, the token file goes, the exit is clean.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int sig;
    } cases[] = {
        {"pipe session", {"--headless", "--drive"}, SIGINT},
        {"headless port session", {"--headless", "--drive-port", "0"}, SIGTERM},
        {"window (offscreen display) with a port session", {"--fps-cap", "60", "--drive-port", "0"}, SIGTERM},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        {
            // A player who signed in before: a window signs in again by itself.
            GameProcess first({"--headless", "--drive", "--data-dir", dir.str()}, dir.str() + "/first.log");
            ASSERT_EQ(Parse(first.Ask(R"({"cmd":"until","panel":"GamePanel","max_frames":1800})", 60))["ok"],
                      true);
            // The first run must be over before the next one opens the same directory.
            first.CloseInput();
            ASSERT_EQ(first.Wait(), 0) << first.Log();
        }
        // A port case is recognised by its last argument, so a new row has to keep the port number
        // at the end.
        const bool port = c.args.back() == "0";
        std::vector<std::string> args = c.args;
        for (const char* a : {"--data-dir", "", "--seed", "5"})
            args.push_back(*a ? a : dir.str());
        if (port) {
            dir.Write("token", "stop-test-token\n");
            args.insert(args.end(), {"--drive-token-file", dir.str() + "/token"});
        }
        // The function runs in the child between fork and exec, so the display and sound settings
        // reach this program only and not the test process or the other two runs.
        GameProcess game(args, dir.str() + "/err.log", [] {
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        });
        ASSERT_TRUE(game.started()) << c.what;
        std::unique_ptr<PortClient> client;
        // Holds client by reference and looks at it on every call: a port case speaks over the
        // socket once it is set, a pipe case over standard input and output.
        auto ask = [&](const std::string& line) {
            return Parse(client ? client->Ask(line, 60) : game.Ask(line, 60));
        };
        if (port) {
            int listening = game.ListeningPort();
            ASSERT_GT(listening, 0) << c.what << "\n" << game.Log();
            client = std::make_unique<PortClient>(listening);
            ASSERT_EQ(ask(R"({"token":"stop-test-token"})")["ok"], true) << c.what;
        }
        json ready = ask(R"({"cmd":"until","panel":"GamePanel","max_frames":1800})");
        ASSERT_EQ(ready["ok"], true) << c.what << ": " << ready << "\n" << game.Log();
        // Gives the main screen time to finish opening, so that the button stands still when it is
        // tapped. The same is done for the settings panel below.
        ask(R"({"cmd":"step","frames":90})");
        ASSERT_EQ(ask(R"({"cmd":"tap","name":"SettingBtn"})")["ok"], true) << c.what;
        ASSERT_EQ(ask(R"({"cmd":"until","panel":"SettingPanel","max_frames":300})")["ok"], true) << c.what;
        ask(R"({"cmd":"step","frames":60})");
        ASSERT_EQ(ask(R"({"cmd":"tap","name":"MusicBtn"})")["ok"], true) << c.what;
        // Sent right after the reply to the tap, with no step between, so saving is left to the
        // shutdown path.
        game.Signal(c.sig);
        EXPECT_EQ(game.Wait(), 0) << c.what << "\n" << game.Log();
        struct stat st {};
        EXPECT_NE(::stat((dir.str() + "/drive.token").c_str(), &st), 0) << c.what;

        GameProcess again({"--headless", "--drive", "--data-dir", dir.str()}, dir.str() + "/again.log");
        ASSERT_EQ(Parse(again.Ask(R"({"cmd":"until","panel":"GamePanel","max_frames":1800})", 60))["ok"],
                  true);
        // The new process knows the switch only from the save, so a 0 here means the change
        // reached the disk before the exit.
        EXPECT_EQ(Parse(again.Ask(R"({"cmd":"state"})"))["record"]["musicState"], 0) << c.what;
        again.CloseInput();
        EXPECT_EQ(again.Wait(), 0) << again.Log();
    }
}

// No driver takes part: the program makes its picture after three frames and must report the
// failure through its exit code and its log.
TEST(DriveProcessTest, AScreenshotThatCannotBeWrittenFailsWithOneLine) {
    // A file size limit far below one picture: the write fails part way, as on a full disk.
    testing_support::TempDir dir;
    const std::string shot = dir.str() + "/shot.png";
    GameProcess game({"--headless", "--screenshot", shot, "--frames", "3", "--data-dir", dir.str() + "/d"},
                     dir.str() + "/err.log", [] {
                         ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of killing
                         // Soft and hard limit are both 65536 bytes, and both limit and ignored
                         // signal survive the exec. The limit holds for every file the program
                         // writes, including its log.
                         rlimit limit{64 * 1024, 64 * 1024};
                         ::setrlimit(RLIMIT_FSIZE, &limit);
                         ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
                     });
    EXPECT_EQ(game.Wait(60), 1) << game.Log();
    const std::string log = game.Log();
    // The ending is the system's own text for a write beyond the file size limit, so the message
    // has to carry the real cause.
    const std::string line = "dragons: screenshot failed: cannot write " + shot + ": File too large\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // The first and the last occurrence are at the same place, so there is just one. The check
    // above already ruled out that there is none.
    EXPECT_EQ(log.find("screenshot failed"), log.rfind("screenshot failed")) << "one line";
    struct stat st {};
    EXPECT_NE(::stat(shot.c_str(), &st), 0) << "no truncated picture is left";
}
