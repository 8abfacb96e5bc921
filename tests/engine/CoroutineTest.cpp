/*
 * Runs coroutines on a small host component and steps the world to see when they resume. A
 * coroutine runs at once up to its first wait, and later frames carry it on while its owner is
 * alive and active. Nested coroutines, timed waits and conditions are covered.
 */
#include <gtest/gtest.h>

#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace engine;

namespace {

struct Host : ComponentOf<Host, Behaviour> {
    static constexpr const char* kTypeName = "Host";
};

Coroutine Child(std::vector<std::string>* log) {
    log->push_back("child start");
    co_await NextFrame{};
    log->push_back("child end");
}

Coroutine Parent(std::vector<std::string>* log) {
    log->push_back("start");
    // The child starts right here, and the parent goes on only after the child has finished.
    co_await Child(log);
    log->push_back("after child");
    co_await WaitForSeconds{1.0f};
    log->push_back("after second");
}

// Counts before it waits, so the total is one for the start plus one for each frame it is resumed.
Coroutine Counter(int* frames) {
    for (;;) {
        ++*frames;
        co_await NextFrame{};
    }
}

} // namespace

TEST(CoroutineTest, RunsAtOnceThenResumesEachWait) {
    World world;
    // At a quarter second a frame, the one-second wait takes four frames.
    world.SetFrameTime(0.25f);
    std::vector<std::string> log;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    host->StartCoroutine(Parent(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"start", "child start"}));
    // One step ends the child's wait and also lets the parent run on in the same frame.
    world.Step();
    EXPECT_EQ(log.back(), "after child");
    world.StepFrames(3);
    EXPECT_EQ(log.back(), "after child") << "0.75 s of the second have passed";
    world.Step();
    EXPECT_EQ(log.back(), "after second");
}

TEST(CoroutineTest, StopsWhenItsOwnerIsDestroyedOrDeactivated) {
    World world;
    int frames = 0;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    host->StartCoroutine(Counter(&frames));
    world.StepFrames(2);
    // One from the immediate start and two from the steps.
    EXPECT_EQ(frames, 3);
    host->gameObject()->SetActive(false);
    world.StepFrames(2);
    EXPECT_EQ(frames, 3);

    auto* other = GameObject::Create("O")->AddComponent<Host>();
    other->StartCoroutine(Counter(&frames));
    Object::DestroyImmediate(other->gameObject());
    world.StepFrames(2);
    // Only the second counter's immediate start was added: its object was destroyed before a step,
    // and the first host is still inactive.
    EXPECT_EQ(frames, 4);
}

TEST(CoroutineTest, WaitUntilChecksOncePerFrame) {
    World world;
    bool ready = false;
    bool done = false;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    // The pointers are passed as parameters because these are copied into the coroutine's own
    // frame. Captures would live in the temporary lambda, which is gone when this statement ends,
    // before the first resume.
    host->StartCoroutine([](bool* r, bool* d) -> Coroutine {
        co_await WaitUntil{[r] { return *r; }};
        *d = true;
    }(&ready, &done));
    world.StepFrames(3);
    EXPECT_FALSE(done);
    ready = true;
    world.Step();
    EXPECT_TRUE(done);
}
