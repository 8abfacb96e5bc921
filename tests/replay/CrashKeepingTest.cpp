// A fatal error keeps the session: a check forced to fail once the player has moved a
// dragon leaves a crash replay, and playing that replay fails the same check at the same
// frame.

#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "app/ReplaySession.h"
#include "driver/Driver.h"
#include "engine/Application.h"
#include "engine/Assert.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "player/UserdataCtrl.h"
#include "sdk/SdkOptions.h"

namespace {

struct Tripped : std::runtime_error {
    Tripped() : std::runtime_error("forced") {}
};

/// Boots the game as the program does around the session, then steps it: with a
/// driver script (recording) or the replay's own frames, until the forced check fails.
/// Returns the frame it failed in.
std::optional<long> PlayUntilTheCheckFails(ReplaySession& session, Options& options,
                                           const std::vector<std::string>& commands) {
    std::string error;
    EXPECT_TRUE(session.Prepare(options, error)) << error;
    EXPECT_TRUE(sdk::ConfigureFromArgs(options.sdk, session.SdkHeadless(true), error)) << error;
    engine::Random::SetDefaultSeed(*options.seed);
    if (options.dataDir) engine::Application::SetPersistentDataPath(*options.dataDir);
    std::optional<long> tripped;
    {
        engine::World world;
        engine::Screen::SetSize(options.screenWidth, options.screenHeight);
        world.SetFrameTime(1.0f / 60.0f);
        EXPECT_TRUE(session.Start(world, options, error)) << error;
        InstallGame();
        EXPECT_TRUE(LoadStartScene());
        engine::Subscription check = world.AddPhaseHook(engine::FramePhase::Animation, [] {
            if (!UserdataCtrl::HasInstance()) return;
            const std::vector<int>& board = UserdataCtrl::Instance()->MonsterArr();
            DRAGONS_ASSERT(board.size() < 8 || board[7] == -1, "a dragon reached cell 7");
        });
        engine::LogCapture log; // the failed checks' exception lines
        driver::Driver driver;
        size_t next = 0;
        for (int frame = 0; frame < 6000 && !tripped && !session.Finished(); ++frame) {
            if (!session.replaying() && !driver.Busy() && next < commands.size()) {
                driver.SubmitLine(commands[next++]);
                (void)driver.TakeReply();
            }
            try {
                world.Step(session.replaying() ? session.BeforeStep() : world.frameTime());
            } catch (const Tripped&) {
            }
            if (log.Contains("forced")) tripped = engine::Time::frameCount();
            driver.AfterFrame();
            (void)driver.TakeReply();
        }
        world.UnloadSceneObjects();
        engine::PlayerPrefs::Close();
    }
    engine::Settings::Clear();
    return tripped;
}

} // namespace

TEST(CrashKeepingTest, AFailedCheckLeavesAReplayThatFailsItAtTheSameFrame) {
    // The test's own hook stands for the abort: it ends the frame's callback instead.
    engine::SetAssertHook([](const char*, const char*, const char*, int) { throw Tripped(); });
    std::string crashFile;
    std::optional<long> recorded;
    {
        ReplaySession session;
        Options options;
        options.headless = true;
        recorded =
            PlayUntilTheCheckFails(session, options,
                                   {R"({"cmd":"until","panel":"GamePanel","max_frames":1800})",
                                    R"({"cmd":"step","frames":30})", R"({"cmd":"drag","from":12,"to":7})"});
        crashFile = session.crashPath();
    }
    ASSERT_TRUE(recorded) << "the dragon never moved";
    ASSERT_TRUE(std::filesystem::exists(crashFile));

    ReplaySession replay;
    Options options;
    options.replay = crashFile;
    const std::optional<long> replayed = PlayUntilTheCheckFails(replay, options, {});
    EXPECT_EQ(replayed, recorded);
    engine::SetAssertHook({});
}
