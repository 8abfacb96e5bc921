// Costs of the core runtime's per-frame machinery.

#include <benchmark/benchmark.h>

#include "app/GameSetup.h"
#include "core/MessageCtrl.h"
#include "core/Timer.h"
#include "engine/Debug.h"
#include "engine/Math.h"
#include "engine/World.h"

namespace {

struct Sink {
    long total = 0;
    void OnGold(int gold, engine::Vector3 pos) { total += gold + static_cast<long>(pos.x); }
};

/// A broadcast with two payload values to two handlers.
void BM_BroadcastTwoHandlersTwoValues(benchmark::State& state) {
    engine::World world;
    Sink a, b;
    MessageCtrl::AddListen("OnHandleDropGoldValue", Delegate<int, engine::Vector3>::Bind(&a, &Sink::OnGold));
    MessageCtrl::AddListen("OnHandleDropGoldValue", Delegate<int, engine::Vector3>::Bind(&b, &Sink::OnGold));
    engine::Vector3 pos{1, 2, 3};
    for (auto _ : state) {
        MessageCtrl::BroadMessage("OnHandleDropGoldValue", 5, pos);
        benchmark::DoNotOptimize(a.total);
    }
}
BENCHMARK(BM_BroadcastTwoHandlersTwoValues);

/// One frame's timer step with 1,000 running timers.
void BM_TimerStep1000(benchmark::State& state) {
    engine::World world;
    std::vector<std::shared_ptr<Timer>> timers;
    for (int i = 0; i < 1000; ++i)
        timers.push_back(Timer::Register(1e9f, [] {}));
    TimerManager* manager = TimerManager::Instance();
    manager->Tick(); // admit them
    for (auto _ : state)
        manager->Tick();
    state.counters["timers"] = static_cast<double>(manager->TimerList().size());
}
BENCHMARK(BM_TimerStep1000)->Unit(benchmark::kMicrosecond);

/// One empty frame of the loop with the start scene loaded.
void BM_EmptyFrameStartScene(benchmark::State& state) {
    engine::World world;
    engine::Debug::SetEcho(false);
    InstallGame();
    LoadStartScene();
    world.StepFrames(2);
    for (auto _ : state)
        world.Step();
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_EmptyFrameStartScene)->Unit(benchmark::kMicrosecond);

} // namespace
