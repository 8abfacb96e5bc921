#include "core/AppPath.h"

#include "engine/Application.h"
#include "engine/StaticReset.h"

namespace {
struct Paths {
    bool computed = false;
    std::string persistent, json, streaming;
};
Paths& P() {
    static Paths* p = [] {
        auto* paths = new Paths();
        // The program may point the engine at other folders between runs (tests do).
        engine::StaticReset::Add([paths] { paths->computed = false; });
        return paths;
    }();
    if (!p->computed) {
        p->computed = true;
        p->persistent = engine::Application::persistentDataPath();
        p->json = p->persistent + "/data/";
        p->streaming = engine::Application::streamingAssetsPath();
    }
    return *p;
}
} // namespace

const std::string& AppPath::PersistentDataPath() { return P().persistent; }
const std::string& AppPath::JsonPath() { return P().json; }
const std::string& AppPath::StreamingAssetsPath() { return P().streaming; }
