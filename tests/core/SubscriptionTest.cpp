// Subscriptions end with their owner: the message bus, the frame dispatcher, the log
// event and UI events all hand back a connection that a Subscription removes.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/MessageWatcher.h"
#include "core/MessageCtrl.h"
#include "core/MonoUpdateManager.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/World.h"

using engine::Subscription;

TEST(SubscriptionTest, EverySubscriptionPointStopsCallingWhenItsTokenGoes) {
    engine::World world;
    engine::LogCapture capture;
    int bus = 0, frames = 0, logs = 0, clicks = 0, hooks = 0;
    engine::UIEvent<> onClick;
    {
        // The tokens end at the closing brace while the world, the event and the counters live on,
        // so further calls could still come from any of the five sources.
        engine::Subscriptions owned;
        owned += world.AddPhaseHook(engine::FramePhase::Input, [&] { ++hooks; });
        owned += MessageCtrl::AddListen("Ping", Delegate<>([&] { ++bus; }));
        owned += MonoUpdateManager::RegisterUpdate(CallBack([&] { ++frames; }));
        owned += engine::Debug::AddListener(
            [&](const std::string&, const std::string&, engine::LogType) { ++logs; });
        owned += onClick.AddListener([&] { ++clicks; });
        MessageCtrl::BroadMessage("Ping");
        // One frame step fires both the input phase hook and the update callback.
        world.Step();
        engine::Debug::Log("line");
        onClick.Invoke();
        EXPECT_EQ(owned.size(), 5u);
    }
    MessageCtrl::BroadMessage("Ping"); // no handler left: logged as unknown
    world.StepFrames(2);
    engine::Debug::Log("line");
    onClick.Invoke();
    EXPECT_EQ(bus, 1);
    EXPECT_EQ(frames, 1);
    // The failed broadcast after the block logs an error and Log writes a line, so this would be
    // higher if the log listener were still attached.
    EXPECT_EQ(logs, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(hooks, 1);
    EXPECT_FALSE(MessageCtrl::IsExist("Ping"));
    EXPECT_EQ(onClick.GetListenerCount(), 0);
}

TEST(SubscriptionTest, ReleasedTokensKeepTheListenerAndExplicitRemovalStillWorks) {
    engine::World world;
    int calls = 0;
    auto handler = Delegate<int>([&](int) { ++calls; });
    // Without Release the temporary would remove the listener at the end of this statement. After
    // it, the handler itself is what RemoveListener uses to find the registration.
    Subscription(MessageCtrl::AddListen("Gold", handler)).Release(); // stays subscribed
    MessageCtrl::BroadMessage("Gold", 1);
    MessageCtrl::RemoveListener("Gold", handler);
    EXPECT_FALSE(MessageCtrl::IsExist("Gold"));
    engine::UIEvent<> ev;
    engine::Connection connection = ev.AddListener([&] { ++calls; });
    // Disconnecting by hand works without a Subscription; the one call counted below came from the
    // Gold broadcast.
    connection.Disconnect();
    ev.Invoke();
    EXPECT_EQ(calls, 1);
}

TEST(SubscriptionTest, AHandlerMayEndItsOwnSubscriptionMidBroadcast) {
    engine::World world;
    std::vector<std::string> order;
    // Both are declared before the handlers that capture them by reference, and both are assigned
    // before the broadcast runs those handlers.
    Subscription first, second;
    first = MessageCtrl::AddListen(
        "Ping", Delegate<>([&] {
            order.push_back("first");
            first.Reset();
            second.Reset(); // still called in this broadcast: it walks the list as it stood
        }));
    second = MessageCtrl::AddListen("Ping", Delegate<>([&] { order.push_back("second"); }));
    MessageCtrl::BroadMessage("Ping");
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    // The two resets took effect once the broadcast was over, and with no handler left the name is
    // gone as well.
    EXPECT_FALSE(MessageCtrl::IsExist("Ping"));
}

TEST(SubscriptionTest, ASubscriptionOutlivingItsWorldDoesNothing) {
    // Lives outside the block, so it still holds its connection after the world and the bus have
    // been destroyed.
    Subscription kept;
    {
        engine::World world;
        kept = MessageCtrl::AddListen("Ping", Delegate<>([] {}));
        EXPECT_TRUE(kept.Connected());
    }
    EXPECT_FALSE(kept.Connected());
    kept.Reset(); // the bus is gone with its world: a no-op, not a crash
}

// Phase hooks are registered on the world itself and not through the message bus, so a connection
// outliving its world is tested for them separately.
TEST(SubscriptionTest, APhaseHookConnectionOutlivingItsWorldDoesNothing) {
    Subscription kept;
    {
        engine::World world;
        kept = world.AddPhaseHook(engine::FramePhase::Render, [] {});
        EXPECT_TRUE(kept.Connected());
    }
    EXPECT_FALSE(kept.Connected());
    kept.Reset();
}

TEST(SubscriptionTest, GuardedCallbacksStopAtTheEndOfTheirLifetime) {
    int calls = 0;
    std::function<void(int)> late;
    // The lambda is called on the spot so that life ends with it, while the watch and a copy of
    // the guarded callback escape.
    engine::Lifetime::Watch watch = [&] {
        engine::Lifetime life;
        auto guarded = life.Guard([&](int n) { calls += n; });
        guarded(1);
        // The copy stored in the std::function carries the guard along, so the later call with 10
        // is dropped and the total stays at 1 instead of 11.
        late = guarded;
        return life.Observe();
    }();
    late(10); // the owner is gone: nothing
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(watch.Alive());
    engine::Lifetime ended;
    auto afterEnd = ended.Guard([&] { ++calls; });
    EXPECT_TRUE(ended.Observe().Alive());
    // Ending a lifetime by hand has the same effect as destroying it: callbacks guarded earlier
    // stop, though the object still exists.
    ended.End();
    afterEnd();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ended.Ended());
}

TEST(SubscriptionTest, TextLiteralsArriveAsStrings) {
    engine::World world;
    engine::LogCapture capture;
    // The watchers expect std::string, and payload types must match exactly. A literal passed on
    // as a character pointer would be refused with an error, so BroadMessage has to convert it
    // first.
    testing_support::MessageWatcher<std::string> tips("OnHandleTipMessage");
    testing_support::MessageWatcher<std::string, int> pairs("Pair");
    MessageCtrl::BroadMessage("OnHandleTipMessage", "not enough gold");
    MessageCtrl::BroadMessage("Pair", "x", 2);
    ASSERT_EQ(tips.count(), 1u);
    EXPECT_EQ(std::get<0>(tips.last()), "not enough gold");
    // In a mixed payload just the text is converted, and the 2 arrives as an int.
    ASSERT_EQ(pairs.count(), 1u);
    EXPECT_EQ(pairs.last(), std::make_tuple(std::string("x"), 2));
    EXPECT_TRUE(capture.Errors().empty());
}
