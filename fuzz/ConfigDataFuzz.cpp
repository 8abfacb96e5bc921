// libFuzzer target: decodes arbitrary bytes as a table file of one of the six record
// types (chosen by the first byte). Short or inconsistent data must end in the
// reader's own errors, never in a crash or a sanitizer report.

#include <cstddef>
#include <cstdint>
#include <span>

#include "config/ConfigData.h"
#include "config/ConfigureManager.h"
#include "engine/Debug.h"
#include "engine/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static engine::World* world = [] {
        auto* w = new engine::World; // the manager is a service of the current world; kept for the run
        engine::Debug::SetEcho(false);
        return w;
    }();
    (void)world;
    const auto& types = ConfigData::RecordTypes();
    const RecordType& type = *types[data[0] % types.size()];
    ConfigureManager* manager = ConfigureManager::Instance();
    manager->Init(); // a fresh store for every input
    try {
        manager->SetConfigData(std::span<const uint8_t>(data + 1, size - 1), type, "fuzz");
    } catch (const InvalidOperationException&) {
    } catch (const IndexOutOfRangeException&) {
    }
    // Whatever was decoded must be readable.
    if (const ConfigTable* table = manager->GetTable("fuzz"))
        for (const auto& [key, record] : *table)
            if (&record->GetType() != &type) __builtin_trap();
    return 0;
}
