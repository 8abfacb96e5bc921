#pragma once
// The deployment settings: one flat JSON object in the packaged file
// assets/settings.json, read at start-up. Values that differ per deployment (cipher
// key, advertising ids, store pages, ...) are read here with a fixed default, so a
// missing file or key still gives a working build.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    /// Name of the settings file inside the packaged files folder.
    static constexpr std::string_view FileName = "settings.json";

    /// Replaces the current settings with the file's members. Without a call, the
    /// packaged file (Application::dataPath()/settings.json) is read on first use. A missing file leaves no
    /// settings (every Get gives its default) and returns false without a log line; a
    /// file that is not a JSON object, or nests deeper than kMaxJsonDepth, writes one
    /// error line and returns false.
    static bool Load(const std::string& path);

    /// The setting's text: a string member as it stands, a number or boolean as its
    /// JSON text; the default when the key is absent or null.
    static std::string Get(std::string_view key, std::string_view defaultValue);

    /// A whole number of bytes (or any count) from 1 up: the default when the key is
    /// absent, one error line naming the key and the default for anything else.
    static uint64_t GetCount(std::string_view key, uint64_t defaultValue);

    static bool Has(std::string_view key);

    /// Overrides one setting in memory (tools and tests), after the packaged file.
    static void Set(std::string_view key, std::string_view value);

    /// Forgets every setting; the next use reads the packaged file again.
    static void Clear();

    /// The file last given to Load (empty if none).
    static const std::string& LoadedPath();
};

} // namespace engine
