// Cost of stepping running tweens once (one frame's tween phase), for 1,000 endless
// moves and for a mix of scale, one-axis move, group-alpha fade and two-step sequences;
// plus a whole frame with and without 1,000 tweens, and making and killing one tween.

#include <benchmark/benchmark.h>

#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "tween/Tween.h"

namespace {

// AddMix divides this by 4 and starts four tweens per round, so 1000 gives 250 rounds and again
// 1000 top-level tweens.
constexpr int kTweens = 1000;

// The loops are endless, so the load stays the same however many iterations the benchmark library
// chooses to run.
void AddMoves(int count) {
    for (int i = 0; i < count; ++i) {
        engine::Transform* t = engine::GameObject::Create("Mover")->transform();
        tween::DOMove(t, {10, 5, 1}, 1.0f).SetLoops(-1, tween::LoopType::Yoyo);
    }
}

// The count is rounded down to a multiple of four: 10 would give 2 rounds and 8 tweens. The two
// steps inside each sequence come on top of that count.
void AddMix(int count) {
    for (int i = 0; i < count / 4; ++i) {
        auto* go = engine::GameObject::CreateUI("Mix");
        auto* group = go->AddComponent<engine::CanvasGroup>();
        tween::DOScale(go->transform(), 1.1f, 0.3f).SetLoops(-1, tween::LoopType::Yoyo);
        tween::DOMoveY(go->transform(), 2, 0.7f).SetEase(tween::Ease::OutBounce).SetLoops(-1);
        tween::DOFade(group, 0, 1.3f).SetEase(tween::Ease::InOutFlash).SetLoops(-1, tween::LoopType::Yoyo);
        // A separate object, so the sequence's scale step does not write the same scale as the
        // endless DOScale above.
        auto* other = engine::GameObject::Create("Seq")->transform();
        tween::DOTween::Sequence()
            .Append(tween::DOLocalMoveX(other, 3, 0.4f))
            .Append(tween::DOScale(other, 0.0f, 0.3f))
            .SetLoops(-1);
    }
}

// Call it after adding the tweens, so that their one-time start work falls outside the timed loop.
void Prime(engine::World& world) {
    engine::Debug::SetEcho(false);
    world.SetFrameTime(1.0f / 60);
    world.Step(); // first steps capture start values
}

void BM_TweenPhase_1000Moves(benchmark::State& state) {
    engine::World world;
    AddMoves(kTweens);
    Prime(world);
    auto& manager = tween::TweenManager::Current();
    // Stepping the manager directly keeps the rest of the frame out of the measurement; BM_Frame
    // times the whole step.
    for (auto _ : state)
        manager.Step();
    // Read after the loop, so it shows how many tweens were still playing when timing ended.
    state.counters["tweens"] = tween::DOTween::TotalPlayingTweens();
}
BENCHMARK(BM_TweenPhase_1000Moves);

void BM_TweenPhase_1000Mixed(benchmark::State& state) {
    engine::World world;
    AddMix(kTweens);
    Prime(world);
    auto& manager = tween::TweenManager::Current();
    for (auto _ : state)
        manager.Step();
    state.counters["tweens"] = tween::DOTween::TotalPlayingTweens();
}
BENCHMARK(BM_TweenPhase_1000Mixed);

void BM_Frame(benchmark::State& state) {
    engine::World world;
    AddMoves(static_cast<int>(state.range(0)));
    Prime(world);
    for (auto _ : state)
        world.Step();
}
// The run with 0 is the baseline; subtracting it from the other gives the share of 1000 moves in a
// frame.
BENCHMARK(BM_Frame)->Arg(0)->Arg(kTweens);

void BM_CreateAndKill(benchmark::State& state) {
    engine::World world;
    Prime(world);
    engine::Transform* t = engine::GameObject::Create("T")->transform();
    // No step runs inside the loop, so the time covers only creating the tween, setting its ease
    // and killing it.
    for (auto _ : state) {
        tween::Tweener tw = tween::DOScale(t, 2.0f, 1.0f).SetEase(tween::Ease::OutBounce);
        tw.Kill();
    }
    world.Step(); // recycle
}
BENCHMARK(BM_CreateAndKill);

} // namespace

BENCHMARK_MAIN();
