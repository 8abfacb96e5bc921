// Cost of one full save (JSON, cipher, Base64, atomic file replace, preference commit)
// against writing and flushing the same number of bytes to a plain file.
//
// The folder is DRAGONS_BENCH_DIR, or bench-player-data in the working folder: keep it
// on the disk being measured (not a memory file system).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/AppPath.h"
#include "engine/Application.h"
#include "engine/Crypto.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/World.h"
#include "player/JsonTools.h"
#include "player/UserData.h"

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

} // namespace

BENCHMARK(BM_PlainFileWriteAndFlush)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_FullSaveDurable)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_FullSaveNotDurable)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_EncodeOnly)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
