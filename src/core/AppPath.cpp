#include "core/AppPath.h"

#include "engine/Application.h"
#include "engine/World.h"

namespace {
struct Paths {
    bool computed = false;
    std::string persistent, json, streaming;
};
// Computed once per world: the program may point the engine at other folders between
// worlds (tests do).
Paths& P() {
    Paths* p = &engine::WorldLocal<Paths>();
    if (!p->computed) {
        p->computed = true;
        p->persistent = engine::Application::persistentDataPath();
        p->json = p->persistent + "/data/";
        p->streaming = engine::Application::streamingAssetsPath();
    }
    return *p;
}
} // namespace

const std::string& AppPath::PersistentDataPath() {
    return P().persistent;
}
const std::string& AppPath::JsonPath() {
    return P().json;
}
const std::string& AppPath::StreamingAssetsPath() {
    return P().streaming;
}
