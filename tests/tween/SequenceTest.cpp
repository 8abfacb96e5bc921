/*
 * Verifies how sequences place, run, loop and kill the tweens nested in them. Tests build a
 * timeline, step the world in frames of 0.125 s, and compare the tweened values and the logged
 * events at known times. Steps of an eighth and linear easing keep nearly all expected values
 * exact in binary floating point, which is why many checks use plain equality. Building has to
 * finish before the first step, since a started sequence refuses changes.
 */
#include <string>
#include <vector>

#include "TweenFixture.h"

using namespace engine;
using tween::Ease;
using tween::LoopType;

namespace {

struct SequenceTest : TweenFixture {
    std::vector<std::string> events;
    std::function<void()> Note(std::string what) {
        // The closure holds the fixture pointer and its own copy of the text, so it may run long
        // after Note returns but not after the test ends.
        return [this, what] { events.push_back(what); };
    }
    /// A linear float tween of `value` towards `end`, starting wherever `value` is then.
    tween::Tweener Track(float& value, float end, float duration) {
        // Both lambdas refer to the caller's float, which must therefore outlive the tween. The
        // start is read through the getter when the tween begins, so a later tween on the same
        // float continues from the earlier result.
        return tween::DOTween::To([&value] { return value; }, [&value](float v) { value = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
};

} // namespace

TEST_F(SequenceTest, PlacementBuildsTheTimeline) {
    float a = 0, b = 0, c = 0;
    tween::Sequence s = tween::DOTween::Sequence();
    s.AppendInterval(0.25f)                           // 0 .. 0.25
        .Append(Track(a, 1, 0.5f))                    // 0.25 .. 0.75
        .Join(Track(b, 1, 0.25f).SetDelay(0.125f))    // 0.25, moving 0.375 .. 0.625
        .Insert(1.0f, Track(c, 1, 0.25f).SetLoops(2)) // 1.0 .. 1.5
        .AppendCallback(Note("end"))                  // 1.5
        .PrependInterval(0.125f);                     // everything 0.125 s later
    // The last item ends at 1.5, from two loops of 0.25 inserted at 1.0, and the prepended 0.125
    // shifts it all to 1.625.
    EXPECT_FLOAT_EQ(s.Duration(), 1.625f);
    world.StepFrames(3); // 0.375: `a` starts now
    EXPECT_EQ(a, 0.0f);
    world.Step(); // 0.5
    // With the shift `a` runs from 0.375 to 0.875, so at 0.5 it has done 0.125 of 0.5, a quarter.
    // The delay on `b` ends only now, so it is still 0.
    EXPECT_EQ(a, 0.25f);
    EXPECT_EQ(b, 0.0f);
    world.Step(); // 0.625
    EXPECT_EQ(b, 0.5f);
    world.StepFrames(7); // 1.5
    // `c` starts at 1.125. At 1.5 it is 0.375 in: one full loop of 0.25, then half of the second,
    // hence 0.5 again.
    EXPECT_EQ(c, 0.5f);
    EXPECT_TRUE(events.empty());
    // This frame reaches 1.625, where the last loop ends and the callback is due. The finished
    // sequence then becomes inactive.
    world.Step();
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(events, std::vector<std::string>{"end"});
    EXPECT_FALSE(s.IsActive());
}

// The floating-number pattern: grow while rising, a callback, then shrink from where
// the growth ended; nested completions come after their final values.
TEST_F(SequenceTest, StepsRunInOrderAndLaterTweensStartFromEarlierResults) {
    Transform* t = NewTransform();
    t->SetLocalScale(Vector3::zero());
    bool complete = false;
    tween::Sequence s = tween::DOTween::Sequence();
    // The scale is logged from inside the callback, so "grown 1.000000" proves the final value was
    // written before the completion ran.
    s.Append(tween::DOScale(t, 1.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        events.push_back("grown " + std::to_string(t->localScale().x));
    }));
    s.Join(tween::DOMoveY(t, 2, 0.5f));
    s.AppendCallback(Note("gold"));
    // When this is appended the scale is still 0. It shrinks properly only because its start is
    // read when its turn comes, at scale 1.
    s.Append(tween::DOScale(t, 0.0f, 0.25f).SetEase(Ease::Linear));
    s.OnComplete([&] {
        events.push_back("done " + std::to_string(t->localScale().x));
        complete = true;
    });
    world.StepFrames(2);
    EXPECT_FLOAT_EQ(t->localScale().x, 0.5f);
    // At 0.625 s growth has ended at 0.5 and the shrink is 0.125 of 0.25 through, so the scale is
    // 0.5 for the second time, now on the way down.
    world.StepFrames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"grown 1.000000", "gold"}));
    EXPECT_FLOAT_EQ(t->localScale().x, 0.5f);
    EXPECT_EQ(t->position().y, 2.0f);
    world.Step();
    EXPECT_TRUE(complete);
    EXPECT_EQ(events.back(), "done 0.000000");
    // The total of three shows that no completion or callback ran twice.
    EXPECT_EQ(events.size(), 3u);
}

// Rewinding for the next loop must leave each property at the value of the item that
// writes it first, and callbacks run once per loop.
TEST_F(SequenceTest, LoopsRewindItemsAndRepeatCallbacks) {
    for (LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
        SCOPED_TRACE(static_cast<int>(type));
        events.clear();
        float v = 0;
        tween::Sequence s = tween::DOTween::Sequence();
        // One loop lasts 0.5 s, or four frames, so twelve frames cover all three. The second tween
        // starts from 1, so halfway it reads 1 + 3 * 0.5 = 2.5.
        s.Append(Track(v, 1, 0.25f)).AppendCallback(Note("top")).Append(Track(v, 4, 0.25f)).SetLoops(3, type);
        std::vector<float> seen;
        // With Restart, the frame that ends a loop already shows the next loop's start, 0 instead
        // of 4, except at the very end. With Yoyo the same frame shows 4, and the values then run
        // backwards to 0.
        for (int i = 0; i < 12; ++i) {
            world.Step();
            seen.push_back(v);
        }
        if (type == LoopType::Restart)
            EXPECT_EQ(seen, (std::vector<float>{0.5f, 1, 2.5f, 0, 0.5f, 1, 2.5f, 0, 0.5f, 1, 2.5f, 4}));
        else
            EXPECT_EQ(seen, (std::vector<float>{0.5f, 1, 2.5f, 4, 2.5f, 1, 0.5f, 0, 0.5f, 1, 2.5f, 4}));
        // Forward loops only: three for Restart, two for Yoyo.
        EXPECT_EQ(events.size(), type == LoopType::Restart ? 3u : 2u);
        EXPECT_FALSE(s.IsActive());
    }
}

TEST_F(SequenceTest, KillingSequencesAndTheirTweens) {
    float a = 0, b = 0, c = 0;
    tween::Tweener ta = Track(a, 1, 0.25f), tb = Track(b, 1, 0.25f);
    tween::Sequence s = tween::DOTween::Sequence();
    s.Append(ta).Append(tb).AppendCallback(Note("end"));
    world.Step();
    // `tb` has not begun, so `b` is never written. The callback placed after it must still run.
    tb.Kill(); // the sequence skips it
    world.StepFrames(4);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(events, std::vector<std::string>{"end"});

    // The second part logs "end" too, so the earlier entry has to go first.
    events.clear();
    tween::Tweener tc = Track(c, 1, 1);
    tween::Sequence s2 = tween::DOTween::Sequence();
    s2.Append(tc).AppendCallback(Note("end")).OnComplete(Note("complete"));
    world.Step();
    // Passing true finishes the sequence before killing it: the tween jumps to its end value, the
    // pending callback runs, then the completion. All this happens within the call.
    s2.Kill(true);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"end", "complete"}));
    EXPECT_FALSE(tc.IsActive());

    tween::Tweener td = Track(c, 0, 1);
    tween::Sequence s3 = tween::DOTween::Sequence().Append(td);
    // A plain kill takes the nested tween with it, so it does not carry on by itself.
    s3.Kill();
    EXPECT_FALSE(td.IsActive());
}

TEST_F(SequenceTest, OnlyUnstartedTweensAndSequencesCanBeBuilt) {
    float a = 0, b = 0;
    tween::Tweener running = Track(a, 1, 1);
    tween::Sequence s = tween::DOTween::Sequence().AppendInterval(1);
    // One frame starts both the lone tween and the sequence, so each of the two additions below
    // breaks a different rule.
    world.Step();
    tween::Sequence late = tween::DOTween::Sequence();
    late.Append(running);
    s.Append(Track(b, 1, 1));
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"tween: only a tween that has not started can join a sequence",
                                        "tween: a sequence cannot change once it has started"}));
    // The refused tween leaves no trace in the new sequence, not even its length.
    EXPECT_EQ(late.Duration(), 0.0f);
    world.Step();
    EXPECT_FLOAT_EQ(a, 0.25f); // still stepped on its own
}

// A nested tween whose object dies drops out; the sequence goes on, here in real time.
TEST_F(SequenceTest, NestedTweenOfDestroyedObjectDropsOut) {
    Transform* doomed = NewTransform("doomed");
    Transform* kept = NewTransform("kept");
    tween::Sequence s = tween::DOTween::Sequence();
    s.Append(tween::DOMoveX(doomed, 5, 0.5f).OnComplete(Note("doomed")))
        .Join(tween::DOMoveX(kept, 5, 0.5f).OnComplete(Note("kept")))
        .SetDelay(0.125f)
        .SetUpdate(true)
        .OnComplete(Note("sequence"));
    // Scaled time now stands still, so any movement below comes from SetUpdate(true), which puts
    // the sequence on real time.
    Time::SetTimeScale(0);
    world.Step();
    world.Step();
    EXPECT_GT(kept->position().x, 0.0f);
    // The object dies in mid-move. Its tween must stop without touching the dead transform or
    // running its own completion, so "doomed" is missing from the events below.
    Object::DestroyImmediate(doomed->gameObject());
    world.StepFrames(4);
    EXPECT_EQ(kept->position().x, 5.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"kept", "sequence"}));
}
