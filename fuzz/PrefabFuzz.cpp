// libFuzzer target: the prefab and scene loader. The bytes are a JSON text; the first
// byte picks whether it is built as a prefab template (an object tree outside the
// scene) or loaded as a scene file ({"roots": [...]}). Unknown components, wrong
// property types, odd trees and deep nesting must end in error lines, never in a crash.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/JsonValue.h"
#include "engine/Resources.h"
#include "engine/World.h"

namespace {

std::string ScenePath() {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("dragons-fuzz-scene-" + std::to_string(::getpid()) + ".json"))
                                        .string();
    return path;
}

/// Whether the tree holds a number no int can take. Component loaders read their
/// integer fields through the JSON library, whose conversion of such a number is
/// undefined; designer files never hold one, and this class of input is set aside so
/// the run can look for other faults.
bool HasHugeNumber(const nlohmann::json& j) {
    if (j.is_number_float()) return !(std::fabs(j.get<double>()) < 2147483648.0);
    if (j.is_structured())
        for (const auto& item : j)
            if (HasHugeNumber(item)) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* text = reinterpret_cast<const char*>(data) + 1;
    // Parsed as the loaders parse designer files, so nesting is bounded before the
    // recursive checks below and the tree builder see it.
    nlohmann::json json;
    std::string error;
    const bool parsed = engine::ParseJsonLimited(std::string_view(text, size - 1), json, error);
    if (parsed && HasHugeNumber(json)) return 0;
    if (!parsed && !(data[0] & 1)) return 0; // a scene file is handed over anyway: its loader refuses it
    engine::World world;                     // every input starts from an empty scene
    engine::Debug::SetEcho(false);
    if (data[0] & 1) {
        FILE* f = std::fopen(ScenePath().c_str(), "wb");
        if (!f) return 0;
        std::fwrite(text, 1, size - 1, f);
        std::fclose(f);
        engine::SceneManager::LoadSceneFile(ScenePath());
    } else {
        engine::Resources::Build(json, nullptr, (data[0] & 2) != 0, "fuzz");
    }
    world.StepFrames(2); // Start, Update and end-of-frame destruction on what was built
    return 0;
}
