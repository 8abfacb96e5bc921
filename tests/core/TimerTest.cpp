/*
 * Steps an engine world in frames of an eighth of a second and checks in which frame timers fire,
 * update, pause and leave the manager's list. A test registers through Timer::Register, moves game
 * time with RunUntil or single steps, and reads counters that its callbacks capture by reference.
 * A bare world.Step() after RunUntil marks the exact frame in which something has to happen. The
 * fixture owns the world, so no timer carries over to the next test.
 */
#include <gtest/gtest.h>

#include "core/MonoUpdateManager.h"
#include "core/Timer.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace {

class TimerTest : public ::testing::Test {
protected:
    // Frames of 1/8 s keep game time exact in binary floating point.
    void SetUp() override { world.SetFrameTime(0.125f); }
    /// Steps until game time reaches t.
    void RunUntil(float t) {
        // The margin is far below one frame, so a time a hair under t does not cost an extra step.
        while (engine::Time::time() < t - 1e-4f)
            world.Step();
    }
    engine::World world;
};

} // namespace

TEST_F(TimerTest, OneShotFiresOnceInTheFirstFrameAtItsFireTimeAndLeaves) {
    RunUntil(10.0f);
    int fired = 0;
    float firedAt = -1;
    auto t = Timer::Register(2.0f, [&] {
        ++fired;
        firedAt = engine::Time::time();
    });
    RunUntil(11.875f);
    EXPECT_EQ(fired, 0);
    world.Step();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedAt, 12.0f);
    EXPECT_TRUE(TimerManager::Instance()->TimerList().empty());
    RunUntil(20.0f);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, LoopingTimerRestartsFromItsFiringStep) {
    std::vector<float> times;
    Timer::Register(
        2.0f, [&] { times.push_back(engine::Time::time()); }, {}, true);
    RunUntil(6.5f);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[0], 2.0f);
    EXPECT_EQ(times[1], 4.0f);
    EXPECT_EQ(times[2], 6.0f);
}

TEST_F(TimerTest, CancelFromOwnCallbackRemovesItInTheSameStep) {
    std::shared_ptr<Timer> t;
    int fired = 0;
    t = Timer::Register(
        0.5f,
        [&] {
            ++fired;
            // The callback reaches t through a reference, and t is assigned before the first step
            // can run it.
            t->Cancel();
        },
        {}, true);
    RunUntil(3.0f);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(TimerManager::Instance()->TimerList().empty());
}

TEST_F(TimerTest, PausingShiftsTheFireTime) {
    int fired = 0;
    auto t = Timer::Register(2.0f, [&] { ++fired; });
    RunUntil(1.0f);
    t->Pause();
    RunUntil(6.0f);
    t->Resume();
    RunUntil(6.875f);
    EXPECT_EQ(fired, 0);
    world.Step();
    EXPECT_EQ(fired, 1) << "fires at 7: five seconds late";
}

TEST_F(TimerTest, ElapsedOfACancelledTimer) {
    auto t = Timer::Register(2.0f, nullptr);
    RunUntil(0.5f);
    t->Cancel();
    EXPECT_EQ(t->GetTimeElapsed(), 0.5f);
    RunUntil(2.5f);
    EXPECT_FLOAT_EQ(t->GetTimeElapsed(), 2.0f) << "its fire time has passed since";
}

TEST_F(TimerTest, RegisteredDuringACallbackStartsNextFrame) {
    int updates = 0;
    Timer::Register(0.0f, [&] { Timer::Register(5.0f, nullptr, [&](float) { ++updates; }); });
    world.Step();
    EXPECT_EQ(updates, 0) << "the first timer fired this frame; the new one waits";
    world.Step();
    EXPECT_EQ(updates, 1);
}

TEST_F(TimerTest, RegisteredTwiceSteppedTwiceFiresOnce) {
    int updates = 0, fired = 0;
    auto t = Timer::Register(
        1.0f, [&] { ++fired; }, [&](float) { ++updates; });
    // Register has already entered the timer, so this puts the same object in a second time.
    TimerManager::Instance()->RegisterTimer(t);
    world.Step();
    EXPECT_EQ(updates, 2) << "one step per registration";
    RunUntil(2.0f);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, RealTimeTimersIgnoreTheTimeScale) {
    int fired = 0;
    Timer::Register(
        1.0f, [&] { ++fired; }, {}, false, true);
    engine::Time::SetTimeScale(0);
    // With a scale of zero game time stands still and RunUntil would not return, so frames are
    // counted: 12 * 0.125 = 1.5 unscaled seconds.
    world.StepFrames(12);
    EXPECT_EQ(fired, 1);
}
