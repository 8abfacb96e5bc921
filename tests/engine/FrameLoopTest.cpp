/*
 * Steps a World frame by frame and compares what ran, in which order, with an expected log. Small
 * behaviours and phase hooks append strings to a vector owned by the test, so one comparison
 * covers order, count and absence. Objects are created without naming a world, so a World has to
 * be built before the first GameObject::Create. The later tests throw from callbacks, add or
 * remove work while a frame runs, and replace the assert hook, which they put back at the end.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Coroutine.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Writes its callbacks into the test's log, prefixed with the object's name. log has to be set
// before the first step, because the callbacks use it without a check.
struct Recorder : ComponentOf<Recorder, Behaviour> {
    static constexpr const char* kTypeName = "Recorder";
    std::vector<std::string>* log = nullptr;
    std::function<void()> onUpdate;
    void Update() override {
        // Logged before onUpdate runs, so an onUpdate that throws still leaves its entry.
        log->push_back(name() + ".Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { log->push_back(name() + ".LateUpdate"); }
    void Start() override { log->push_back(name() + ".Start"); }
};

struct ThrowsOnDestroy : ComponentOf<ThrowsOnDestroy, Behaviour> {
    static constexpr const char* kTypeName = "ThrowsOnDestroy";
    std::vector<std::string>* log = nullptr;
    void OnDestroy() override {
        // The entry comes before the throw, so the log proves that the callback ran and the
        // captured error proves that it failed.
        log->push_back(gameObject()->name() + ".OnDestroy");
        throw std::runtime_error("destroy failed");
    }
};

// Requested nowhere but in OnDestroy below, so the first request falls while the world is ending.
struct LateService : WorldService {};

struct AsksForAServiceOnDestroy : ComponentOf<AsksForAServiceOnDestroy, Behaviour> {
    static constexpr const char* kTypeName = "AsksForAServiceOnDestroy";
    void OnDestroy() override {
        EXPECT_EQ(World::Current().FindService<LateService>(), nullptr) << "a find never creates";
        // The find above left nothing behind, so this call would have to create the service during
        // teardown, which is what raises the assert.
        World::Current().GetService<LateService>();
    }
};

// Waits before it logs, so starting it adds no entry and each finished frame adds one. It never
// returns by itself, and the pointer is copied into the coroutine, so the log must outlive the
// last frame stepped.
Coroutine EndOfFrameLogger(std::vector<std::string>* log) {
    for (;;) {
        co_await EndOfFrame{};
        log->push_back("EndOfFrame");
    }
}

} // namespace

// Behaviour callbacks have no hook of their own here; the expected list places Start and Update
// between Input and Tweens, and LateUpdate between Animation and Render.
TEST(FrameLoopTest, PhasesRunInOrder) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    World world;
    std::vector<std::string> log;
    GameObject* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    r->log = &log;
    kept += world.AddPhaseHook(FramePhase::Input, [&] { log.push_back("Input"); });
    kept += world.AddPhaseHook(FramePhase::Tweens, [&] { log.push_back("Tweens"); });
    kept += world.AddPhaseHook(FramePhase::Animation, [&] { log.push_back("Animation"); });
    kept += world.AddPhaseHook(FramePhase::Render, [&] { log.push_back("Render"); });
    r->StartCoroutine(EndOfFrameLogger(&log));
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Input", "A.Start", "A.Update", "Tweens", "Animation",
                                             "A.LateUpdate", "Render", "EndOfFrame"}));
}

TEST(FrameLoopTest, BehaviourAddedDuringUpdateFirstRunsNextFrame) {
    World world;
    std::vector<std::string> log;
    GameObject* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    r->log = &log;
    // onUpdate runs in each frame; without this flag each one would create another B.
    bool added = false;
    r->onUpdate = [&] {
        if (added) return;
        added = true;
        GameObject* b = GameObject::Create("B");
        // The log is set inside A's Update, in time for B's Start in the next frame.
        b->AddComponent<Recorder>()->log = &log;
    };
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"A.Start", "A.Update", "A.LateUpdate"}));
    log.clear();
    world.Step();
    // B.Start comes before A.Update although A is older: waiting Starts run before the Updates of
    // the frame.
    EXPECT_EQ(log,
              (std::vector<std::string>{"B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
}

TEST(FrameLoopTest, ThrowingUpdateIsLoggedAndOthersStillRun) {
    World world;
    LogCapture capture;
    std::vector<std::string> log;
    auto* a = GameObject::Create("A")->AddComponent<Recorder>();
    auto* b = GameObject::Create("B")->AddComponent<Recorder>();
    a->log = b->log = &log;
    // A is created first, so its exception comes before B's turn and would cut B off if it ended
    // the walk.
    a->onUpdate = [] { throw std::runtime_error("boom"); };
    world.Step();
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"boom"}));
    EXPECT_NE(std::find(log.begin(), log.end(), "B.Update"), log.end());
}

// Covers four routes to OnDestroy: deferred for a component, deferred for an object, immediate,
// and the end of the world. In each the exception must become a logged error and the removal must
// still go through.
TEST(FrameLoopTest, AThrowingOnDestroyIsLoggedInEveryWayOfDestroying) {
    LogCapture capture;
    // Declared before the world, because OnDestroy writes here during the world's teardown.
    std::vector<std::string> log;
    auto world = std::make_unique<World>();
    // Gives each component its own object, so the name in a log entry tells which route produced
    // it.
    auto make = [&log](const char* name) {
        auto* t = GameObject::Create(name)->AddComponent<ThrowsOnDestroy>();
        t->log = &log;
        return t;
    };
    ThrowsOnDestroy* component = make("Component");
    GameObject* object = make("Object")->gameObject();
    ThrowsOnDestroy* immediate = make("Immediate");
    make("WithWorld");
    Object::Destroy(component); // end-of-frame removal of one component
    Object::Destroy(object);    // end-of-frame destruction of a whole object
    // Both deferred removals above happen in this one step.
    EXPECT_NO_THROW(world->Step());
    EXPECT_NO_THROW(Object::DestroyImmediate(immediate));
    // Only the component was destroyed, so its object can still be found by name.
    GameObject* holder = GameObject::Find("Component");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetComponent<ThrowsOnDestroy>(), nullptr) << "the component is removed all the same";
    EXPECT_NO_THROW(world.reset()); // the world's own teardown
    EXPECT_EQ(log, (std::vector<std::string>{"Component.OnDestroy", "Object.OnDestroy", "Immediate.OnDestroy",
                                             "WithWorld.OnDestroy"}));
    // Four copies of the message, one for each route.
    EXPECT_EQ(capture.Errors(), std::vector<std::string>(4, "destroy failed"));
}

TEST(FrameLoopTest, DereferencingAnEmptyHandleIsCaughtByTheAssertHook) {
    World world;
    struct Caught {
        std::string message;
    };
    // Throwing is how the hook leaves the dereference before an object that isn't there is used.
    // The previous hook is kept so that it can be put back.
    AssertHook previous =
        SetAssertHook([](const char*, const char* message, const char*, int) { throw Caught{message}; });
    // A handle can be empty in two ways: never set, or set to an object that has since been
    // destroyed. Both must give the same message.
    Handle<GameObject> empty;
    Handle<GameObject> destroyed(GameObject::Create("Gone"));
    Object::DestroyImmediate(destroyed.Get());
    for (Handle<GameObject>* h : {&empty, &destroyed}) {
        try {
            (void)(**h).name();
            // Reached only if the dereference came back normally; it records a failure without
            // leaving the loop, so the second handle is still tried.
            ADD_FAILURE() << "no assert";
        } catch (const Caught& c) {
            EXPECT_EQ(c.message, std::string("dereferenced an empty or destroyed handle"));
        }
    }
    SetAssertHook(previous);
}

// Four frames of 0.05 give 0.2 unscaled; at scale 0.5 game time is 0.1 and one delta is 0.025.
// With no real clock injected, realtime follows the unscaled frames.
TEST(FrameLoopTest, ClocksFollowTimeScaleAndFixedSteps) {
    World world;
    world.SetFrameTime(0.05f);
    Time::SetTimeScale(0.5f);
    world.StepFrames(4);
    EXPECT_EQ(Time::frameCount(), 4);
    EXPECT_NEAR(Time::time(), 0.1f, 1e-5);
    EXPECT_NEAR(Time::unscaledTime(), 0.2f, 1e-5);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.2f, 1e-5);
    EXPECT_NEAR(Time::deltaTime(), 0.025f, 1e-6);
    EXPECT_NEAR(Time::fixedTime(), 0.1f, 1e-5) << "fixed steps follow game time";
    Time::SetTimeScale(0);
    world.Step();
    EXPECT_NEAR(Time::time(), 0.1f, 1e-5) << "game time stands still";
}

TEST(FrameLoopTest, InjectedRealClockIsReadAtTheMomentOfTheCall) {
    World world;
    double now = 100;
    // The reading at this moment becomes the origin: 100 now and 102.5 later gives 2.5. No frame
    // is stepped in between, so the value can't come from a frame start.
    world.SetRealClock([&] { return now; });
    now += 2.5;
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.5f, 1e-5);
}

// Additions and removals differ: an added hook waits for the next walk, while a removed one is
// already skipped in the walk that is running.
TEST(FrameLoopTest, HooksAddedOrRemovedByARunningHookTakeEffectFromTheNextWalk) {
    World world;
    std::vector<std::string> log;
    int late = 0;
    engine::Subscriptions kept;
    // Held apart from kept so that the running hook can drop this one subscription alone.
    engine::Subscription victim;
    // Enough new hooks that a list growing in place would move the running one.
    kept += world.AddPhaseHook(FramePhase::Render, [&] {
        log.push_back("first");
        // In the second walk late is still 0 when this hook runs, so it adds 64 more. Those wait
        // again, which is why late ends at 64 and not 128.
        if (late == 0)
            for (int i = 0; i < 64; ++i)
                kept += world.AddPhaseHook(FramePhase::Render, [&] { ++late; });
        victim.Reset();
        // Uses the captured log after the list has grown, so the running hook must have stayed
        // intact.
        log.push_back("first done");
    });
    victim = world.AddPhaseHook(FramePhase::Render, [&] { log.push_back("removed"); });
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first done"}))
        << "the removed hook is skipped at once";
    EXPECT_EQ(late, 0) << "hooks added during the walk wait for the next one";
    world.Step();
    EXPECT_EQ(late, 64);
}

TEST(FrameLoopTest, AServiceFirstAskedForDuringTheWorldsEndIsCaughtByTheAssertHook) {
    std::vector<std::string> asserts;
    AssertHook previous = SetAssertHook([&](const char*, const char* message, const char*, int) {
        asserts.push_back(message);
        // Leaves GetService before it can go on; the exception then passes out of OnDestroy and
        // has to be absorbed by the teardown.
        throw std::runtime_error(message);
    });
    {
        World world;
        GameObject::Create("Leaving")->AddComponent<AsksForAServiceOnDestroy>();
    }
    // Put back only after the inner scope, since the assert fires while the world is destroyed,
    // and before asserts goes away, since the hook refers to it.
    SetAssertHook(previous);
    EXPECT_EQ(asserts, (std::vector<std::string>{"a service was asked for while its world is ending"}));
}
