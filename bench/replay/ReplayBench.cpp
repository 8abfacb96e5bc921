// BM_Replay: a corpus replay played headless into the real game from its own save and
// seed, as fast as the frames go (boot included). Counters: the frames per second of
// the frames spent on the main screen (between battles) and in battle, the digests
// matched, and with the recorder on (second argument 1) the recording's bytes per
// minute of play. The time of the recorder-on run over the recorder-off run is the
// recording's cost on the frame.
//
// BM_RecorderFrame: the recorder's own cost per frame, in a bare engine world where a
// pointer moves every frame (a busier input than play has), with the recorder off (0)
// and on (1): the difference over a game frame is the recording's share of it.
//
// BM_WindowFrameTimes: the bytes a window's recording adds per minute for its frame
// times (every frame off the fixed one, a second's worth per line).

#include <chrono>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "app/GameSetup.h"
#include "battle/GameCtrl.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "replay/ReplayPlayer.h"
#include "replay/SessionRecorder.h"
#include "sdk/SdkOptions.h"

namespace {

const char* const kReplays[] = {"battle-won", "bot-ten-levels"};

struct Played {
    double mainSeconds = 0, battleSeconds = 0;
    long mainFrames = 0, battleFrames = 0, digests = 0, frames = 0;
    size_t recordedBytes = 0;
    bool matched = false;
};

Played Play(const replay::Replay& recorded, bool record) {
    Played out;
    const auto dir =
        std::filesystem::temp_directory_path() / ("dragons-bench-replay-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string error;
    if (recorded.start.save) replay::PlaceSaveFile(dir.string(), *recorded.start.save, error);
    engine::Application::SetPersistentDataPath(dir.string());
    // The recorded SDK options, as the program applies them.
    std::vector<std::pair<std::string, std::string>> sdkOptions;
    bool headless = false;
    for (const auto& [name, value] : recorded.start.options) {
        if (name == "ads" || name == "compliance" || name == "account") sdkOptions.emplace_back(name, value);
        if (name == "headless") headless = value == "1";
    }
    sdk::ConfigureFromArgs(sdkOptions, headless, error);
    engine::Random::SetDefaultSeed(recorded.start.seed);
    {
        engine::World world;
        world.SetFrameTime(recorded.start.frameTime);
        engine::Screen::SetSize(1080, 2340);
        if (record) world.GetService<replay::SessionRecorder>().Begin(recorded.start);
        replay::ReplayPlayer player(world, recorded);
        InstallGame();
        LoadStartScene();
        using Clock = std::chrono::steady_clock;
        while (!player.Finished()) {
            const float delta = player.BeforeStep();
            const auto before = Clock::now();
            world.Step(delta);
            const double took = std::chrono::duration<double>(Clock::now() - before).count();
            const bool battle =
                GameCtrl::HasInstance() && GameCtrl::Instance()->GameStating() == GameState::Runing;
            (battle ? out.battleSeconds : out.mainSeconds) += took;
            ++(battle ? out.battleFrames : out.mainFrames);
        }
        out.frames = world.clock().frameCount;
        out.digests = player.digestsMatched();
        out.matched = player.Matched();
        if (record) out.recordedBytes = world.GetService<replay::SessionRecorder>().keptBytes();
        world.UnloadSceneObjects();
        engine::PlayerPrefs::Close();
    }
    engine::Settings::Clear();
    std::filesystem::remove_all(dir);
    return out;
}

void BM_Replay(benchmark::State& state) {
    engine::Debug::SetEcho(false);
    replay::Replay recorded;
    std::string error;
    const std::string file = std::string(DRAGONS_REPLAYS_DIR) + "/" + kReplays[state.range(0)] + ".replay";
    if (!replay::ReadFile(file, recorded, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool record = state.range(1) != 0;
    Played total;
    for (auto _ : state) {
        Played p = Play(recorded, record);
        if (!p.matched) {
            state.SkipWithError("the replay no longer matches");
            return;
        }
        total.mainSeconds += p.mainSeconds;
        total.battleSeconds += p.battleSeconds;
        total.mainFrames += p.mainFrames;
        total.battleFrames += p.battleFrames;
        total.digests = p.digests;
        total.frames = p.frames;
        total.recordedBytes = p.recordedBytes;
    }
    state.counters["mainFrames/s"] = total.mainSeconds > 0 ? total.mainFrames / total.mainSeconds : 0;
    state.counters["battleFrames/s"] = total.battleSeconds > 0 ? total.battleFrames / total.battleSeconds : 0;
    state.counters["digests"] = static_cast<double>(total.digests);
    if (record)
        state.counters["bytes/min"] =
            static_cast<double>(total.recordedBytes) / (static_cast<double>(total.frames) / 3600.0);
    state.SetLabel(kReplays[state.range(0)]);
}
BENCHMARK(BM_Replay)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"replay", "record"})
    ->Unit(benchmark::kMillisecond);

void BM_RecorderFrame(benchmark::State& state) {
    engine::Debug::SetEcho(false);
    engine::World world;
    world.SetFrameTime(1.0f / 60.0f);
    if (state.range(0)) world.GetService<replay::SessionRecorder>().Begin({});
    auto& events = engine::World::Current().GetService<engine::EventSystem>();
    float x = 0;
    for (auto _ : state) {
        events.QueuePointerMove({x, 100});
        x = x < 1000 ? x + 1 : 0;
        world.Step();
    }
}
BENCHMARK(BM_RecorderFrame)->Arg(0)->Arg(1)->ArgName("record");

void BM_WindowFrameTimes(benchmark::State& state) {
    const std::vector<long> second(60, 16702);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = replay::FrameTimesLine(123456, second).size() + 1;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes/min"] = static_cast<double>(bytes * 60);
}
BENCHMARK(BM_WindowFrameTimes);

} // namespace
