// Cost of one full save (JSON, cipher, Base64, atomic file replace, preference commit)
// against writing and flushing the same number of bytes to a plain file; what a save
// costs the frame now that the writer thread does it (a battle-like frame whose hits
// change the gold, against the same frame without saving); and the time from a change
// to its durable write.
//
// The folder is DRAGONS_BENCH_DIR, or bench-player-data in the working folder: keep it
// on the disk being measured (not a memory file system).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/AppPath.h"
#include "core/ConstValue.h"
#include "engine/Application.h"
#include "engine/Crypto.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/World.h"
#include "player/JsonTools.h"
#include "player/SaveWriter.h"
#include "player/UserData.h"
#include "player/UserdataCtrl.h"

namespace {

const std::string Name = "dragons.korvel";

const std::string& Folder() {
    static const std::string folder = [] {
        const char* env = std::getenv("DRAGONS_BENCH_DIR");
        std::string f = env && *env ? env : (std::filesystem::current_path() / "bench-player-data").string();
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

UserData Record() {
    UserData r;
    r.goldNum = 123456.7f;
    r.level = 87;
    r.monsterArr = {3, 4, 5, 6, 7, 52, 53, 54, 55, -1, 8, 51, 1, 9, 56};
    r.sceneList = {2, 3, 4, 5};
    return r;
}

/// Size of the save file one full save writes (mark plus stored text).
std::size_t SaveSize() {
    std::string error;
    return engine::Crypto::Utf8Bom.size() + JsonTools::EncodeText(Record().ToJson(), error).size();
}

void FullSave(benchmark::State& state, bool durable) {
    engine::Application::SetPersistentDataPath(Folder());
    engine::World world; // AppPath follows the folder from here on
    engine::Debug::SetEcho(false);
    JsonTools::SetDurableFlush(durable);
    UserData record = Record();
    JsonTools::WriteJson(Name, record); // opens the store, creates the folder
    int i = 0;
    for (auto _ : state) {
        record.gameCount = ++i; // a real change each time
        JsonTools::WriteJson(Name, record);
    }
    JsonTools::SetDurableFlush(true);
    engine::PlayerPrefs::Close();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SaveSize()));
}

void BM_FullSaveDurable(benchmark::State& state) {
    FullSave(state, true);
}
void BM_FullSaveNotDurable(benchmark::State& state) {
    FullSave(state, false);
}

void BM_PlainFileWriteAndFlush(benchmark::State& state) {
    const std::string bytes(SaveSize(), 'A');
    const std::string path = Folder() + "/plain.bin";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0) {
            state.SkipWithError("plain write failed");
            break;
        }
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_EncodeOnly(benchmark::State& state) {
    engine::World world;
    const UserData record = Record();
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(JsonTools::EncodeText(record.ToJson(), error));
    }
}

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

/// Work of about one measured battle frame (bench_battle: some 8 us here), as eight
/// rounds of a 30-unit nearest-target search with steps and turns, kept from being
/// optimised away.
float FrameWork(std::vector<float>& units, int frame) {
    float acc = 0;
    for (int round = 0; round < 8; ++round)
        for (std::size_t i = 0; i < units.size(); i += 3) {
            float best = 1e30f;
            for (std::size_t j = 0; j < units.size(); j += 3) {
                const float dx = units[i] - units[j], dz = units[i + 2] - units[j + 2];
                best = std::min(best, dx * dx + dz * dz + 1.0f);
            }
            units[i] += 0.01f * std::sin(static_cast<float>(frame) + best);
            units[i + 2] += 0.01f * std::cos(best);
            acc += std::sqrt(best);
        }
    return acc;
}

/// One battle-like frame with hits that change the gold, saved through the player-data
/// manager (the writer thread), against the same frame whose hits change the gold
/// without saving. The two alternate within one run; "ratio" is saving over plain.
void BM_BattleFrameGoldSaves(benchmark::State& state) {
    const int hitsPerFrame = static_cast<int>(state.range(0));
    engine::Application::SetPersistentDataPath(Folder());
    std::filesystem::remove_all(Folder() + "/data");
    engine::World world;
    engine::Debug::SetEcho(false);
    UserdataCtrl* ctrl = UserdataCtrl::Instance(); // loads or creates the save
    std::vector<float> units(30 * 3);
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<float>(i % 17) - 8.0f;
    double withSave = 0, withoutSave = 0;
    int frame = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        world.Step();
        benchmark::DoNotOptimize(FrameWork(units, ++frame));
        for (int h = 0; h < hitsPerFrame; ++h)
            ctrl->UpdateGold(1.0f);
        auto t1 = Clock::now();
        world.Step();
        benchmark::DoNotOptimize(FrameWork(units, ++frame));
        for (int h = 0; h < hitsPerFrame; ++h)
            ctrl->UserData.goldNum += 1.0f;
        auto t2 = Clock::now();
        withSave += Micros(t1 - t0);
        withoutSave += Micros(t2 - t1);
    }
    ctrl->Flush();
    const double n = static_cast<double>(state.iterations());
    state.counters["saving_us"] = withSave / n;
    state.counters["plain_us"] = withoutSave / n;
    state.counters["ratio"] = withSave / withoutSave;
    ctrl->Release();
    engine::PlayerPrefs::Close();
}

/// Time from a change to its durable write: changes every interval microseconds
/// (a burst when 0) for a second of changes; a change is durable once a write of it or
/// of a newer record has finished. Reports the median and the worst.
void BM_ChangeToDurableWrite(benchmark::State& state) {
    const auto interval = std::chrono::microseconds(state.range(0));
    engine::Application::SetPersistentDataPath(Folder());
    engine::World world;
    engine::Debug::SetEcho(false);
    JsonTools::WriteJson(Name, Record()); // opens the store, creates the folder
    const SaveWriter::Target target{AppPath::JsonPath(),
                                    JsonTools::FilePath(Name),
                                    engine::PlayerPrefs::Folder() + "/" +
                                        std::string(engine::PlayerPrefs::FileName),
                                    Name,
                                    ConstValue::StrKey(),
                                    ConstValue::StrIV(),
                                    true};
    std::vector<double> latencies;
    std::uint64_t writes = 0;
    for (auto _ : state) {
        const int changes =
            interval.count() ? static_cast<int>(1000000 / std::max<long>(interval.count(), 1)) : 500;
        std::vector<Clock::time_point> handed(static_cast<std::size_t>(changes) + 1);
        std::vector<Clock::time_point> durable(static_cast<std::size_t>(changes) + 1);
        std::mutex m;
        std::uint64_t done = 0;
        SaveWriter writer([&](std::uint64_t number, bool) {
            const auto now = Clock::now();
            std::lock_guard lock(m);
            for (std::uint64_t k = done + 1; k <= number; ++k)
                durable[k] = now;
            done = number;
        });
        UserData record = Record();
        for (int i = 1; i <= changes; ++i) {
            record.gameCount = i;
            handed[static_cast<std::size_t>(i)] = Clock::now();
            writer.Submit(target, record);
            if (interval.count())
                std::this_thread::sleep_until(handed[static_cast<std::size_t>(i)] + interval);
        }
        writer.Flush();
        writes += writer.WriteCount();
        for (int i = 1; i <= changes; ++i)
            latencies.push_back(
                Micros(durable[static_cast<std::size_t>(i)] - handed[static_cast<std::size_t>(i)]));
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2];
    state.counters["worst_us"] = latencies.back();
    state.counters["changes"] = static_cast<double>(latencies.size());
    state.counters["writes"] = static_cast<double>(writes);
    engine::PlayerPrefs::Close();
}

} // namespace

BENCHMARK(BM_BattleFrameGoldSaves)->ArgName("hitsPerFrame")->Arg(1)->Arg(4)->UseRealTime();
BENCHMARK(BM_ChangeToDurableWrite)
    ->ArgName("intervalUs")
    ->Arg(16667)
    ->Arg(1000)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileWriteAndFlush)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_FullSaveDurable)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_FullSaveNotDurable)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_EncodeOnly)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
