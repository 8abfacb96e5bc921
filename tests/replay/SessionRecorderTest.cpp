// The recorder's memory: past its limit it keeps the last minute or so from the save
// of that time, and such a window replays its events at their frames counted from its
// own start, without digests.

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "engine/EventSystem.h"
#include "engine/World.h"
#include "player/UserdataCtrl.h"
#include "replay/ReplayPlayer.h"
#include "replay/SessionRecorder.h"

using namespace replay;

TEST(SessionRecorderTest, PastItsLimitTheMemoryKeepsAWindowThatReplaysWithoutDigests) {
    testing_support::TempDir dir;
    const std::string kept = dir / "window.replay";
    {
        engine::World world;
        world.SetFrameTime(1.0f / 60.0f);
        auto& recorder = world.GetService<SessionRecorder>();
        recorder.Begin({});
        recorder.SetKeepBytes(64 << 10);
        (void)UserdataCtrl::Instance(); // the window starts from its save
        auto& events = engine::EventSystem::Current();
        for (int f = 1; f <= 3 * 3600 + 100; ++f) {
            events.QueuePointerMove({static_cast<float>(f % 1000), 5});
            world.Step();
        }
        EXPECT_EQ(recorder.keptStartFrame() % SessionRecorder::kWindowFrames, 0);
        EXPECT_GE(recorder.keptStartFrame(), SessionRecorder::kWindowFrames);
        EXPECT_LE(recorder.keptStartFrame(), 3 * 3600 + 100 - SessionRecorder::kWindowFrames);
        std::string error;
        ASSERT_TRUE(recorder.Keep(kept, error)) << error;
    }
    Replay window;
    std::string error;
    ASSERT_TRUE(ReadFile(kept, window, error)) << error;
    ASSERT_TRUE(window.start.save.has_value());
    const long start = window.start.startFrame;
    EXPECT_EQ(window.frames, 3 * 3600 + 100);
    ASSERT_FALSE(window.events.empty());
    EXPECT_EQ(window.events.front().frame, start + 1);

    engine::World world;
    std::vector<std::pair<long, float>> seen;
    world.GetService<engine::EventSystem>().SetInputObserver([&](const engine::PointerInput& input) {
        seen.emplace_back(world.clock().frameCount, input.position.x);
    });
    ReplayPlayer player(world, window);
    while (!player.Finished())
        world.Step(player.BeforeStep());
    EXPECT_EQ(player.played(), 3 * 3600 + 100 - start);
    ASSERT_EQ(seen.size(), static_cast<size_t>(3 * 3600 + 100 - start));
    // The window's first event was the session's frame start + 1: here it is frame 1.
    EXPECT_EQ(seen.front(), (std::pair<long, float>{1, static_cast<float>((start + 1) % 1000)}));
    EXPECT_EQ(player.Summary(), "replay: " + std::to_string(3 * 3600 + 100 - start) +
                                    " frames of a window from frame " + std::to_string(start) +
                                    " (digests not compared)");
}
