/*
 * Tests how Singleton objects and the MonoUpdateManager dispatcher are created, found and dropped
 * within a World. A singleton is made by the first Instance call, while Find just looks. The
 * dispatcher is a scene component that is created on demand or adopted if one is already present,
 * and it calls its registered callbacks once per frame step. Counters in small helper types show
 * how often objects were built and callbacks ran.
 */
#include <gtest/gtest.h>

#include "core/MonoUpdateManager.h"
#include "core/Singleton.h"
#include "engine/Debug.h"
#include "engine/World.h"

namespace {

// Init asks for Instance while the object is still being set up. This works only if the object is
// registered before Init runs; otherwise the inner call would build a second one.
struct Reentrant : Singleton<Reentrant> {
    static inline int constructed = 0;
    int inits = 0;
    Reentrant() { ++constructed; }
    void Init() override {
        ++inits;
        EXPECT_EQ(Instance(), this) << "Init sees the object under construction";
    }
    void Dispose() override {}
};

struct Ticker {
    int count = 0;
    void Tick() { ++count; }
};

} // namespace

TEST(SingletonTest, InitReadingInstanceBuildsOneObject) {
    engine::World world;
    // The counter is static and outlives any world, so it is cleared before counting.
    Reentrant::constructed = 0;
    Reentrant* a = Reentrant::Instance();
    EXPECT_EQ(Reentrant::Instance(), a);
    EXPECT_EQ(Reentrant::constructed, 1);
    EXPECT_EQ(a->inits, 1);
}

TEST(SingletonTest, FindNeverCreatesAndReleaseForgets) {
    engine::World world;
    // The previous test may have made an instance in this process, yet a new world starts without
    // one.
    EXPECT_EQ(Reentrant::Find(), nullptr);
    EXPECT_FALSE(Reentrant::HasInstance()) << "a find made nothing";
    Reentrant* made = Reentrant::Instance();
    EXPECT_EQ(Reentrant::Find(), made);
    made->Release();
    EXPECT_EQ(Reentrant::Find(), nullptr);
}

TEST(MonoUpdateManagerTest, DuplicateRegistrationsAndRemoval) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    engine::World world;
    engine::LogCapture capture;
    Ticker t;
    auto cb = CallBack::Bind(&t, &Ticker::Tick);
    // Two registrations less one removal leave one, so three frames give three ticks.
    kept += MonoUpdateManager::RegisterUpdate(cb);
    kept += MonoUpdateManager::RegisterUpdate(cb);
    MonoUpdateManager::RemoveUpdate(cb);
    // Removing an unknown callback is also silent, which the empty log at the end confirms.
    MonoUpdateManager::RemoveUpdate(CallBack([] {})); // never registered: nothing
    world.StepFrames(3);
    EXPECT_EQ(t.count, 3);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(MonoUpdateManagerTest, FindsAnExistingComponentInTheScene) {
    engine::World world;
    auto* go = engine::GameObject::Create("Dispatcher");
    auto* existing = go->AddComponent<MonoUpdateManager>();
    // The component already in the scene is adopted as it is: its object is not marked to survive
    // scene loads, and one root means no second dispatcher was made.
    EXPECT_EQ(MonoUpdateManager::Instance(), existing);
    EXPECT_FALSE(go->dontDestroyOnLoad());
    EXPECT_EQ(world.roots().size(), 1u);
}

TEST(MonoUpdateManagerTest, DestroyedDispatcherStopsAndANewOneStartsEmpty) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    engine::World world;
    Ticker a, b;
    kept += MonoUpdateManager::RegisterUpdate(CallBack::Bind(&a, &Ticker::Tick));
    world.Step();
    // Here registration itself had to create the dispatcher, so its object has the manager's name
    // and is kept across scene loads.
    auto* first = MonoUpdateManager::Instance();
    EXPECT_EQ(first->gameObject()->name(), "MonoUpdateManager");
    EXPECT_TRUE(first->gameObject()->dontDestroyOnLoad());
    // The callbacks live in the component, so they end with it: a stays at one tick even after a
    // new dispatcher starts for b.
    engine::Object::DestroyImmediate(first->gameObject());
    world.Step();
    EXPECT_EQ(a.count, 1);
    kept += MonoUpdateManager::RegisterUpdate(CallBack::Bind(&b, &Ticker::Tick));
    world.StepFrames(2);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 2);
}

TEST(MonoUpdateManagerTest, StepWalksTheListAsItStoodAndAThrowEndsIt) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    engine::World world;
    engine::LogCapture capture;
    std::vector<std::string> log;
    bool threw = false;
    // In the first step "a" logs and adds a late callback, then the second callback throws, so "c"
    // is not reached and the error is logged. In the second step nothing throws, and "a", "c" and
    // the late one run. Another late callback is added in that step, but it has to wait for the
    // third.
    kept += MonoUpdateManager::RegisterUpdate(CallBack([&] {
        log.push_back("a");
        kept += MonoUpdateManager::RegisterUpdate(CallBack([&] { log.push_back("late"); }));
    }));
    kept += MonoUpdateManager::RegisterUpdate(CallBack([&] {
        if (!threw) {
            threw = true;
            throw std::runtime_error("bad callback");
        }
    }));
    kept += MonoUpdateManager::RegisterUpdate(CallBack([&] { log.push_back("c"); }));
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a"})) << "the throw ends this step";
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"bad callback"}));
    log.clear();
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "late"}));
}
