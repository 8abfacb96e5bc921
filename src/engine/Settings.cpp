#include "engine/Settings.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/JsonValue.h"

namespace engine {

namespace {

// Deployment values are read once at start-up and never reset between worlds: they
// describe the build, not the game's state.
struct Store {
    std::map<std::string, std::string, std::less<>> values;
    std::string path;
    bool loaded = false; // the packaged file is read on first use unless Load came first
};

Store& TheStore() {
    static Store store;
    return store;
}

Store& Loaded() {
    Store& store = TheStore();
    if (!store.loaded) Settings::Load(Application::dataPath() + "/" + std::string(Settings::FileName));
    return store;
}

} // namespace

bool Settings::Load(const std::string& path) {
    Store& store = TheStore();
    store.values.clear();
    store.path = path;
    store.loaded = true;

    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();

    // Nesting is bounded before anything is kept: a non-string value is kept as its
    // JSON text, and writing that text walks the value recursively.
    nlohmann::json json;
    std::string error;
    if (!ParseJsonLimited(buffer.str(), json, error)) {
        Debug::LogError("the settings file is not a JSON object " + path + ": " + error);
        return false;
    }
    if (!json.is_object()) {
        Debug::LogError("the settings file is not a JSON object " + path);
        return false;
    }
    for (const auto& [key, value] : json.items()) {
        if (value.is_null()) continue;
        store.values[key] = value.is_string()
                                ? value.get<std::string>()
                                : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return true;
}

std::string Settings::Get(std::string_view key, std::string_view defaultValue) {
    const auto& values = Loaded().values;
    auto it = values.find(key);
    return it != values.end() ? it->second : std::string(defaultValue);
}

uint64_t Settings::GetCount(std::string_view key, uint64_t defaultValue) {
    const auto& values = Loaded().values;
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const std::string& text = it->second;
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) {
        Debug::LogError("the setting " + std::string(key) + " is not a whole number from 1 up, using " +
                        std::to_string(defaultValue));
        return defaultValue;
    }
    return value;
}

bool Settings::Has(std::string_view key) {
    const auto& values = Loaded().values;
    return values.find(key) != values.end();
}

void Settings::Set(std::string_view key, std::string_view value) {
    Loaded().values.insert_or_assign(std::string(key), std::string(value));
}

void Settings::Clear() {
    TheStore() = Store{};
}

const std::string& Settings::LoadedPath() {
    return TheStore().path;
}

} // namespace engine
