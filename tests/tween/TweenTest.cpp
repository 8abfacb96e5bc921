/*
 * Exercises the tween engine by stepping a world in frames of 0.125 s and comparing values,
 * callback counts and log texts after a known number of frames. A typical test creates tweens
 * through the DO functions or DOTween::To, sets ease, delay, loops or callbacks on the returned
 * handle, then steps the world, which moves them. Many lambdas capture locals by reference, so the
 * world must not be stepped with live tweens once those locals are gone. Runner creates tweens at
 * a chosen point of the frame, and Bar stands for a target that is a plain struct.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "engine/CanvasGroup.h"

using namespace engine;
using tween::Ease;
using tween::LoopType;

namespace {

/// A behaviour that runs a function in Update or LateUpdate once.
struct Runner : ComponentOf<Runner, Behaviour> {
    static constexpr const char* kTypeName = "TweenTestRunner";
    std::function<void()> onUpdate, onLateUpdate;
    void Update() override {
        // The member is emptied before the call, so the function runs once, and a function that
        // stores a new one here does not have it wiped afterwards.
        if (auto f = std::exchange(onUpdate, nullptr)) f();
    }
    void LateUpdate() override {
        if (auto f = std::exchange(onLateUpdate, nullptr)) f();
    }
};

/// Not an engine object: the fill tween takes any type with the two members.
struct Bar {
    float amount = 0;
    float fillAmount() const { return amount; }
    void SetFillAmount(float v) { amount = v; }
};

} // namespace

using TweenTest = TweenFixture;

TEST_F(TweenTest, ScaleReachesItsEndThenCompletesOnceAndEnds) {
    Transform* t = NewTransform();
    std::vector<float> completedAt;
    tween::Tweener tw = tween::DOScale(t, 2.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        completedAt.push_back(t->localScale().x);
    });
    world.Step();
    // 0.5 s is four frames, so from 1 to 2 a linear step adds 0.25: 1.25, 1.5, 1.75, then 2.
    EXPECT_FLOAT_EQ(t->localScale().x, 1.25f);
    EXPECT_FLOAT_EQ(t->localScale().z, 1.25f);
    world.StepFrames(2);
    EXPECT_TRUE(tw.IsActive());
    EXPECT_TRUE(completedAt.empty());
    world.Step();
    // The callback recorded 2.0, so the end value is written before OnComplete runs.
    EXPECT_EQ(completedAt, std::vector<float>{2.0f});
    EXPECT_FALSE(tw.IsActive());
    world.StepFrames(3);
    EXPECT_EQ(completedAt.size(), 1u);
    EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));

    // Every call on the ended tween's handle is harmless.
    tw.SetEase(Ease::InFlash).SetLoops(3).SetDelay(1).OnComplete([&] { completedAt.push_back(-1); });
    tw.Kill(true);
    tw.Complete();
    tw.Pause();
    tw.Play();
    EXPECT_FALSE(tw.IsPlaying());
    // A dead handle reports 0, not the 0.5 s the tween was made with.
    EXPECT_EQ(tw.Duration(), 0.0f);
    world.StepFrames(2);
    EXPECT_EQ(completedAt.size(), 1u);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndIntTweensRound) {
    float f = 0;
    int i = 0;
    tween::DOTween::To([&] { return f; }, [&](float v) { f = v; }, 1.0f, 1.0f);
    tween::DOTween::To([&] { return i; }, [&](int v) { i = v; }, 100, 1.0f).SetEase(Ease::Linear);
    world.StepFrames(4);
    // Out-quad is 1 - (1 - t)^2, so halfway gives 1 - 0.25 = 0.75, where a linear ease would give
    // 0.5.
    EXPECT_FLOAT_EQ(f, 0.75f);
    EXPECT_EQ(i, 50);
    world.Step();
    EXPECT_EQ(i, 63); // 62.5 rounds away from zero
}

// Created in Update: stepped in the same frame. Created in LateUpdate or in a tween
// callback: first stepped in the next frame.
TEST_F(TweenTest, FirstStepFollowsTheFrameRule) {
    auto* runner = GameObject::Create("Runner")->AddComponent<Runner>();
    float a = 0, b = 0, c = 0;
    auto make = [](float& v) {
        return tween::DOTween::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0f)
            .SetEase(Ease::Linear);
    };
    runner->onUpdate = [&] { make(a); };
    runner->onLateUpdate = [&] { make(b); };
    // The call fires during the first step, so the tween on c is born inside a tween callback and
    // must wait for the second frame.
    tween::DOVirtual::DelayedCall(
        0, [&] { make(c); }, false);
    world.Step();
    EXPECT_FLOAT_EQ(a, 0.125f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(c, 0.0f);
    world.Step();
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.125f);
    EXPECT_FLOAT_EQ(c, 0.125f);
}

// The start value is read when the delay is over, so a value changed meanwhile counts.
TEST_F(TweenTest, DelayWaitsAndStartValueIsReadAfterIt) {
    Transform* t = NewTransform();
    tween::DOMove(t, {10, 0, 0}, 0.5f).SetDelay(0.25f).SetEase(Ease::Linear);
    world.Step();
    // Moved after one of the two delay frames. A start value read at creation would be 0 and would
    // make the later check 2.5 instead of 4.
    t->SetPosition({2, 0, 0});
    world.Step();
    // The second frame uses up the delay exactly, with no time left over to move the object.
    EXPECT_EQ(t->position().x, 2.0f);
    world.Step();
    // One frame of four from 2 to 10: 2 + 8 * 0.25 = 4.
    EXPECT_FLOAT_EQ(t->position().x, 4.0f);
    world.StepFrames(3);
    EXPECT_FLOAT_EQ(t->position().x, 10.0f);
}

TEST_F(TweenTest, LoopsRestartOrYoyoAndCompleteOnce) {
    struct Case {
        int loops;
        LoopType type;
        std::vector<float> values; // after each 1/8 s frame, 0.25 s per loop
        int completions;
    };
    // A loop lasts two frames. On an inner loop boundary Restart already shows the start of the
    // next loop, so frame 2 reads 0 and not 1, while the last loop stays on its end. Yoyo ends at
    // 0 after an even number of loops and at 1 after an odd one. The repeated last value shows
    // that a finished tween writes nothing more, and -1 runs without completing.
    const std::vector<Case> cases = {
        {2, LoopType::Restart, {0.5f, 0, 0.5f, 1, 1}, 1},
        {2, LoopType::Yoyo, {0.5f, 1, 0.5f, 0, 0}, 1},
        {3, LoopType::Yoyo, {0.5f, 1, 0.5f, 0, 0.5f, 1, 1}, 1},
        {-1, LoopType::Yoyo, {0.5f, 1, 0.5f, 0, 0.5f, 1, 0.5f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        float v = 0;
        int completions = 0;
        // The getter returns a constant 0, so the start does not depend on what the setter wrote.
        tween::Tweener tw = tween::DOTween::To([&] { return 0.0f; }, [&](float x) { v = x; }, 1.0f, 0.25f)
                                .SetEase(Ease::Linear)
                                .SetLoops(c.loops, c.type)
                                .OnComplete([&] { ++completions; });
        for (float expected : c.values) {
            world.Step();
            EXPECT_NEAR(v, expected, 1e-5f);
        }
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(tw.IsActive(), c.loops < 0);
        // Needed for the endless case: its callbacks refer to v and completions, which go out of
        // scope here while the next case steps the same world. For the finished cases the call
        // does nothing.
        tw.Kill();
    }
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeIsFrozen) {
    Transform* scaled = NewTransform("scaled");
    Transform* real = NewTransform("real");
    Time::SetTimeScale(0);
    tween::DOLocalMoveY(scaled, 1, 0.5f).SetEase(Ease::Linear);
    tween::DOLocalMoveY(real, 1, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
    world.StepFrames(2);
    EXPECT_EQ(scaled->localPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(real->localPosition().y, 0.5f);
    Time::SetTimeScale(2);
    // At time scale 2 this frame is worth 0.25 s to the scaled tween, half its length. The
    // unscaled one gets its usual 0.125 s and reaches 0.375 of 0.5 s, which is 0.75.
    world.Step();
    EXPECT_FLOAT_EQ(scaled->localPosition().y, 0.5f);
    EXPECT_FLOAT_EQ(real->localPosition().y, 0.75f);
}

TEST_F(TweenTest, KillStopsAndKillCompletingFinishesFirst) {
    float a = 0, b = 0, endless = 0;
    int completions = 0;
    auto make = [&](float& v) {
        return tween::DOTween::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0f)
            .SetEase(Ease::Linear)
            .OnComplete([&] { ++completions; });
    };
    tween::Tweener ta = make(a), tb = make(b);
    tween::Tweener te = make(endless).SetLoops(-1);
    world.Step();
    ta.Kill();
    // Kill(true) writes the end value and runs OnComplete inside the call, so the checks below
    // need no step in between.
    tb.Kill(true);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(b, 1.0f);
    te.Kill(true); // endless: only stopped
    EXPECT_EQ(completions, 1);
    // Ten frames are 1.25 s, longer than the 1 s tweens, so one that was still alive would have
    // moved past 0.125.
    world.StepFrames(10);
    EXPECT_FLOAT_EQ(a, 0.125f);
    EXPECT_FLOAT_EQ(endless, 0.125f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(ta.IsActive() || tb.IsActive() || te.IsActive());
}

TEST_F(TweenTest, CompleteWithoutAutoKillStaysAndPauseHolds) {
    float v = 0;
    int updates = 0;
    tween::Tweener tw = tween::DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f)
                            .SetEase(Ease::Linear)
                            .SetAutoKill(false)
                            .OnUpdate([&] { ++updates; });
    world.Step();
    tw.Pause();
    // The three paused frames neither move v nor call OnUpdate.
    world.StepFrames(3);
    EXPECT_FLOAT_EQ(v, 0.25f);
    EXPECT_FALSE(tw.IsPlaying());
    tw.Play();
    world.StepFrames(5);
    EXPECT_EQ(v, 1.0f);
    // One update before the pause and three after it. The last two of the five frames find the
    // tween complete and do not call OnUpdate, although it is still active.
    EXPECT_EQ(updates, 4);
    EXPECT_TRUE(tw.IsActive());
    EXPECT_TRUE(tw.IsComplete());
    tw.Kill();
    EXPECT_FALSE(tw.IsActive());
}

// Tweens of destroyed objects end without callbacks; other tweens go on.
TEST_F(TweenTest, TweensOfDestroyedTargetsAreKilledSilently) {
    Transform* t = NewTransform();
    auto* group = GameObject::CreateUI("Group")->AddComponent<CanvasGroup>();
    Transform* other = NewTransform("other");
    int callbacks = 0;
    tween::Tweener move = tween::DOMove(t, {5, 5, 5}, 1).OnComplete([&] { ++callbacks; });
    tween::Tweener fade = tween::DOFade(group, 0, 1).OnUpdate([&] { ++callbacks; });
    tween::DOScale(other, 3.0f, 0.5f);
    world.Step();
    // The fade may already have reported updates in the first frame, so the later check compares
    // with this count and not with zero.
    const int before = callbacks;
    // Both ways of destroying are covered, one for the move's target and one for the fade's.
    Object::Destroy(t->gameObject());
    Object::DestroyImmediate(group->gameObject());
    // Eight frames are a full second, enough for the move to complete and call back if it had
    // survived.
    world.StepFrames(8);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(callbacks, before);
    EXPECT_EQ(other->localScale().x, 3.0f);
    EXPECT_FALSE(tween::DOScale(nullptr, 1.0f, 1).IsActive()); // a missing target gives a dead handle
    EXPECT_FALSE(tween::DOFade(static_cast<CanvasGroup*>(nullptr), 1.0f, 1).IsActive());
}

TEST_F(TweenTest, FillOfAnyTypeAndKillByTarget) {
    Bar bar;
    tween::DOFillAmount(&bar, 1, 0.5f).SetEase(Ease::Linear);
    Transform* t = NewTransform();
    int completions = 0;
    tween::DOScaleX(t, 4, 1).OnComplete([&] { ++completions; });
    tween::DOMoveY(t, 4, 1).OnComplete([&] { ++completions; });
    world.Step();
    EXPECT_FLOAT_EQ(bar.amount, 0.25f);
    // The return value counts the tweens killed on t. The fill tween has another target and is not
    // among them.
    EXPECT_EQ(tween::DOKill(t, true), 2);
    EXPECT_EQ(completions, 2);
    // After one frame both tweens were far from done, so the 4s come from completing them inside
    // DOKill. The other axes keep their values.
    EXPECT_EQ(t->localScale(), Vector3(4, 1, 1));
    EXPECT_EQ(t->position(), Vector3(0, 4, 0));
}

// One-axis tweens leave the other axes to whoever else moves them.
TEST_F(TweenTest, AxisTweensShareTheirTarget) {
    Transform* parent = NewTransform("parent");
    parent->SetPosition({10, 0, 0});
    Transform* t = NewTransform("child");
    // With false the child keeps its local position, so it starts at world x 10 and local x 0. The
    // move to world x 12 therefore passes 11 and ends at local x 2.
    t->SetParent(parent, false);
    RectTransform* rect = NewRect();
    rect->SetAnchoredPosition({7, 1});
    tween::DOMoveX(t, 12, 0.25f).SetEase(Ease::Linear);
    tween::DOLocalMoveY(t, 4, 0.25f).SetEase(Ease::Linear);
    tween::DOAnchorPosY(rect, 5, 0.25f).SetEase(Ease::Linear);
    world.Step();
    EXPECT_FLOAT_EQ(t->position().x, 11);
    EXPECT_FLOAT_EQ(t->localPosition().y, 2);
    // Halfway from 1 to 5 is 3, and x keeps the 7 set by hand.
    EXPECT_EQ(rect->anchoredPosition(), Vector2(7, 3));
    world.Step();
    EXPECT_EQ(t->localPosition(), Vector3(2, 4, 0));
    EXPECT_EQ(rect->anchoredPosition(), Vector2(7, 5));
}

// A handle names one tween: after its slot is reused, or in a later world, it is dead.
TEST_F(TweenTest, OldHandlesNeverReachNewTweens) {
    float v = 0;
    auto make = [&] { return tween::DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 10.0f); };
    tween::Tweener old = make();
    old.Kill();
    world.Step(); // recycles the slot
    tween::Tweener fresh = make();
    // Equal indexes prove that the slot was reused, so the calls below really test a stale handle
    // against a live tween in its place.
    EXPECT_EQ(fresh.id().index, old.id().index);
    old.Kill();
    old.Pause();
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_FALSE(old.IsActive());
    {
        World other;
        // Handles are looked up in the current world, which is now the inner one. The Kill below
        // must not reach the outer tween, and the last line checks that once the inner world is
        // gone.
        EXPECT_FALSE(fresh.IsActive());
        fresh.Kill();
        tween::Tweener there = tween::DOVirtual::Float(0, 1, 1, [](float) {});
        EXPECT_TRUE(there.IsActive());
    }
    EXPECT_TRUE(fresh.IsActive());
}

// Callbacks may kill their own tween, chain new ones, or throw.
TEST_F(TweenTest, CallbacksMayKillChainOrThrow) {
    Transform* coin = NewTransform("coin");
    tween::Tweener self;
    int updates = 0;
    // The lambda captures self by reference and reads it in the first step, after the assignment
    // here has stored the handle. A copy would hold the empty handle.
    self = tween::DOScale(coin, 9.0f, 1).OnUpdate([&] {
        ++updates;
        self.Kill();
    });
    std::vector<std::string> events;
    tween::DOMove(coin, {1, 0, 0}, 0.25f).OnComplete([&] {
        events.push_back("first");
        // Created in the callback of frame 2, so its first step is frame 3: that frame is the
        // delay, and frames 4 and 5 are the move.
        tween::DOMove(coin, {2, 0, 0}, 0.25f).SetDelay(0.125f).OnComplete([&] {
            events.push_back("second");
        });
    });
    float survivor = 0;
    // The exception thrown in frame 1 is caught and logged as its text, and the tween created
    // after it must still run to its end.
    tween::DOVirtual::DelayedCall(
        0.125f, [] { throw std::runtime_error("boom"); }, false);
    tween::DOTween::To([] { return 0.0f; }, [&](float x) { survivor = x; }, 1.0f, 0.5f).SetEase(Ease::Linear);
    world.StepFrames(2);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(events, std::vector<std::string>{"first"});
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"boom"});
    world.StepFrames(3); // delay 1 frame, then 2 frames of move
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(coin->position(), Vector3(2, 0, 0));
    EXPECT_EQ(survivor, 1.0f);
    EXPECT_EQ(tween::DOTween::TotalPlayingTweens(), 0);
}
