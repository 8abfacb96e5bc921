// Table decoding speed: the six shipped tables, and a synthetic 1 MB unit table.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "config/ConfigData.h"
#include "config/ConfigureManager.h"
#include "config/ReflectionUtil.h"
#include "engine/World.h"

namespace {

// Reads the whole file as raw bytes. A path that can't be opened gives an empty array, not an
// error.
ByteArray ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    return ByteArray(s.begin(), s.end());
}

void BM_DecodeShippedTables(benchmark::State& state) {
    // Each table's bytes are paired with its record type and read before the timed loop, so disk
    // access stays out of the figure.
    std::vector<std::pair<const RecordType*, ByteArray>> files;
    size_t total = 0;
    for (const RecordType* type : ConfigData::RecordTypes()) {
        std::string sheet(type->GetExcelInfo()->Sheet);
        files.emplace_back(type, ReadFile(std::string(DRAGONS_BUILD_ASSETS_DIR) + "/StreamingAssets/Config/" +
                                          sheet + ".bytes"));
        total += files.back().second.size();
    }
    engine::World world; // the manager is a service of the current world
    ConfigureManager* manager = ConfigureManager::Instance();
    for (auto _ : state) {
        // Init runs inside the timing here, so each iteration's figure covers the reset as well as
        // decoding all the tables.
        manager->Init();
        for (const auto& [type, bytes] : files)
            manager->SetConfigData(bytes, *type, std::string(type->GetExcelInfo()->Sheet));
        benchmark::DoNotOptimize(manager->GetTable("monsterinfo"));
    }
    // Bytes per pass times passes, from which the library reports throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
    state.counters["bytes"] = static_cast<double>(total);
}
BENCHMARK(BM_DecodeShippedTables)->Unit(benchmark::kMicrosecond);

/// About 1 MB of unit records with names and sprites of realistic length.
ByteArray SyntheticMonsterinfo(size_t targetBytes) {
    // Records are kept apart until the end because their count has to be written ahead of them.
    std::vector<ByteArray> records;
    // Starts at 2 for the int16 record count that leads the table.
    size_t size = 2;
    // Size is tested before a record is added, so the result can pass the target by up to one
    // record. The id cap keeps the count within int16.
    for (int id = 1; size < targetBytes && id <= 32767; ++id) {
        MonsterConfig m;
        m.id = id;
        m.monsterIconName = "火焰幼龙 " + std::to_string(id) + "级";
        m.nextLevelId = id + 1;
        // Cycles through Player1 to Player24: id 23 gives Player24, id 24 gives Player1.
        m.poolType = "Player" + std::to_string(1 + id % 24);
        m.bloodValue = 60 * id;
        m.attackType = 1 + id % 2;
        m.reduceValue = 12 * id;
        m.dropGold = 3 * id;
        // Runs from 1.0 (id 50) to 2.0 (id 49).
        m.scale = 1.0f + static_cast<float>(id % 50) / 49.0f;
        m.iconName = "monster_" + std::to_string(id);
        // The id leads the record as a four-byte integer, besides being set in the record itself.
        ByteArray r = BitConverterEx::GetBytes(int32_t{id});
        ReflectionUtil::SerializeTo(m, r);
        size += r.size();
        records.push_back(std::move(r));
    }
    ByteArray out = BitConverterEx::GetBytes(static_cast<int16_t>(records.size()));
    for (const auto& r : records)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

void BM_DecodeSyntheticMonsterinfo(benchmark::State& state) {
    ByteArray file = SyntheticMonsterinfo(1 << 20);
    engine::World world;
    ConfigureManager* manager = ConfigureManager::Instance();
    for (auto _ : state) {
        state.PauseTiming(); // dropping the previous table is not part of decoding
        manager->Init();
        state.ResumeTiming();
        manager->SetConfigData(file, MonsterConfig::StaticType(), "monsterinfo");
        benchmark::DoNotOptimize(manager->GetTable("monsterinfo"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
    // The last iteration's table is still loaded, since Init runs only at the start of an
    // iteration.
    state.counters["records"] = static_cast<double>(manager->GetTable("monsterinfo")->size());
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_DecodeSyntheticMonsterinfo)->Unit(benchmark::kMillisecond);

} // namespace
