// World-owned state: two worlds one after the other, or one inside the other, never
// share singletons, managers, bus handlers, dispatcher lists, caches or registries.

#include <gtest/gtest.h>

#include "common/MessageWatcher.h"
#include "core/MessageCtrl.h"
#include "core/MonoSingleton.h"
#include "core/MonoUpdateManager.h"
#include "core/Singleton.h"
#include "core/Timer.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/World.h"

namespace {

// Its value starts at 0, so a fresh instance can be told from one that was written to in another
// world.
struct Counter : Singleton<Counter> {
    int value = 0;
    void Dispose() override {}
};

class Manager : public MonoSingleton<Manager> {
public:
    static constexpr const char* kTypeName = "Manager";
    // These statics belong to the process and not to a world, so a test that counts awakes has to
    // reset them first.
    static inline int awakes = 0;
    static inline Manager* seenInAwake = nullptr;

protected:
    void Awake() override {
        ++awakes;
        seenInAwake = Instance(); // reads its own Instance: no deadlock, no second one
    }
};

// The engine does not register this type by itself, so finding it in the registry shows that this
// world's own Register call was made.
class Marker : public engine::ComponentOf<Marker, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "Marker";
};

} // namespace

TEST(WorldStateTest, WorldsOneAfterTheOtherStartFromNothing) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    {
        engine::World first;
        Counter::Instance()->value = 7;
        kept += MessageCtrl::AddListen("Ping", Delegate<>([] {}));
        kept += MonoUpdateManager::RegisterUpdate(CallBack([] {}));
        engine::ComponentRegistry::Register<Marker>();
        Timer::Register(5, CallBack([] {}));
        EXPECT_TRUE(Counter::HasInstance());
    }
    // The subscriptions in kept are still held here, so the empty state below comes from the new
    // world and not from listeners that dropped out.
    engine::World second;
    EXPECT_FALSE(Counter::HasInstance());
    EXPECT_EQ(Counter::Instance()->value, 0);
    EXPECT_FALSE(MessageCtrl::IsExist("Ping"));
    EXPECT_EQ(MonoUpdateManager::UpdateCount(), 0u);
    EXPECT_FALSE(engine::ComponentRegistry::IsRegistered("Marker"));
    EXPECT_TRUE(engine::ComponentRegistry::IsRegistered("Camera")) << "engine types come with every world";
    // The first world was never stepped after its timer was registered, so a leaked timer could
    // sit in either list; both are checked.
    EXPECT_TRUE(TimerManager::Instance()->TimerList().empty());
    EXPECT_TRUE(TimerManager::Instance()->AddTimerList().empty());
}

// The inner block makes the worlds end in reverse order of their creation, which lets
// World::Current() fall back to the outer one.
TEST(WorldStateTest, AnInnerWorldLeavesTheOuterWorldsStateAlone) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    engine::World outer;
    int outerCalls = 0;
    kept += MessageCtrl::AddListen("Ping", Delegate<>([&] { ++outerCalls; }));
    Counter::Instance()->value = 3;
    Manager* outerManager = Manager::Instance();
    engine::ComponentRegistry::Register<Marker>();
    {
        engine::World inner;
        EXPECT_EQ(&engine::World::Current(), &inner);
        EXPECT_FALSE(MessageCtrl::IsExist("Ping"));
        EXPECT_FALSE(Counter::HasInstance());
        // Both managers are alive at this point, so differing addresses prove two objects.
        EXPECT_NE(Manager::Instance(), outerManager);
        EXPECT_FALSE(engine::ComponentRegistry::IsRegistered("Marker"));
        int innerCalls = 0;
        // The lambda refers to innerCalls, which ends with the block, so it must not run later;
        // the broadcast after the block goes to the outer world's handlers alone.
        kept += MessageCtrl::AddListen("Ping", Delegate<>([&] { ++innerCalls; }));
        MessageCtrl::BroadMessage("Ping");
        EXPECT_EQ(innerCalls, 1);
        EXPECT_EQ(outerCalls, 0);
    }
    EXPECT_EQ(&engine::World::Current(), &outer);
    MessageCtrl::BroadMessage("Ping");
    EXPECT_EQ(outerCalls, 1) << "the outer handler survives the inner world";
    EXPECT_EQ(Counter::Instance()->value, 3);
    EXPECT_EQ(Manager::Instance(), outerManager);
    EXPECT_TRUE(engine::ComponentRegistry::IsRegistered("Marker"));
}

TEST(WorldStateTest, AManagerWhoseAwakeReadsItsInstanceIsBuiltOnce) {
    engine::World world;
    Manager::awakes = 0;
    Manager::seenInAwake = nullptr;
    Manager* m = Manager::Instance();
    EXPECT_EQ(Manager::awakes, 1);
    EXPECT_EQ(Manager::seenInAwake, m);
    // A second manager built from inside Awake would show up as a second root object.
    EXPECT_EQ(world.roots().size(), 1u);
    EXPECT_TRUE(m->gameObject()->activeSelf());
    EXPECT_TRUE(m->gameObject()->dontDestroyOnLoad());
}

TEST(WorldStateTest, EachWorldDrawsFromItsOwnSeededGenerator) {
    // Set before either world is made, so both start from the same seed and their draws can be
    // compared.
    engine::Random::SetDefaultSeed(42);
    std::vector<int> a, b;
    {
        engine::World w;
        for (int i = 0; i < 5; ++i)
            a.push_back(engine::Random::Range(0, 1000));
    }
    {
        engine::World w;
        // Two draws come before the inner world and three after it. With one shared sequence the
        // last three would be draws six to eight instead of three to five, and b would differ from
        // a.
        for (int i = 0; i < 2; ++i)
            b.push_back(engine::Random::Range(0, 1000));
        {
            engine::World inner; // draws of its own do not move the outer sequence
            for (int i = 0; i < 3; ++i)
                engine::Random::Range(0, 1000);
        }
        for (int i = 0; i < 3; ++i)
            b.push_back(engine::Random::Range(0, 1000));
    }
    EXPECT_EQ(a, b);
}

TEST(WorldStateTest, TheLogSwitchOfAnInnerWorldComesBackOff) {
    engine::World outer;
    engine::LogCapture capture;
    engine::Debug::SetLogEnabled(false);
    {
        engine::World inner;
        // A new world starts with logging on and does not inherit the outer world's setting.
        EXPECT_TRUE(engine::Debug::IsLogEnabled());
        engine::Debug::Log("inner line");
    }
    EXPECT_FALSE(engine::Debug::IsLogEnabled());
    engine::Debug::Log("hidden");
    engine::Debug::SetLogEnabled(true);
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"inner line"}))
        << "the capture outlives the inner world";
}
