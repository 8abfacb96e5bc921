// The browser's preference store: the keys and values as one JSON object in a file of
// the persistent data folder, which the page's IndexedDB backs (Storage). Reads and
// changes work on the copy in memory; Save replaces the file whole (a temporary file
// renamed over it) and asks Storage to carry the folder to IndexedDB.

#include "engine/PlayerPrefs.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Storage.h"
#include "engine/World.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWebFileName = "PlayerPrefs.json";

struct Store {
    bool open = false;
    std::map<std::string, std::string, std::less<>> values;
    bool dirty = false; // changed since the last Save
    std::string folder;
    bool durable = true;
    bool lazy = false;        // bound by first use to the persistent data folder, not by Open
    std::string failedFolder; // a lazy bind that failed is not retried (and re-logged) on every call
};

bool WriteFile(Store& s) {
    const fs::path path = fs::path(s.folder) / kWebFileName;
    const fs::path temp = path.string() + ".tmp";
    nlohmann::json object(s.values);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << object.dump();
        out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            Debug::LogError("the preference store cannot commit (the file cannot be written) " + s.folder);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        Debug::LogError("the preference store cannot commit (" + ec.message() + ") " + s.folder);
        return false;
    }
    s.dirty = false;
    Storage::RequestFlush();
    return true;
}

bool Commit(Store& s) {
    if (!s.dirty) return true;
    return WriteFile(s);
}

// Each world binds its own store and commits it when it ends, as on the desktop.
struct WorldStore {
    Store store;
    ~WorldStore() {
        if (store.open) Commit(store);
    }
};

Store& S() {
    if (World::HasCurrent()) return WorldLocal<WorldStore>().store;
    static WorldStore outside;
    return outside.store;
}

bool EnsureOpen() {
    Store& s = S();
    const std::string& folder = Application::persistentDataPath();
    if (s.open && (!s.lazy || s.folder == folder)) return true;
    if (folder.empty() || folder == s.failedFolder) return s.open;
    if (!PlayerPrefs::Open(folder)) {
        s.failedFolder = folder;
        return false;
    }
    s.lazy = true;
    return true;
}

bool Ready(std::string_view what, std::string_view key) {
    if (EnsureOpen()) return true;
    std::string line = "the preference store is not open, cannot " + std::string(what);
    if (!key.empty()) line += " " + std::string(key);
    Debug::LogError(line);
    return false;
}

/// A name beside path that no file has yet: path.unreadable, path.unreadable.1, ...
fs::path FreeName(const fs::path& path) {
    fs::path candidate = path.string() + ".unreadable";
    std::error_code ec;
    for (int i = 1; fs::exists(candidate, ec); ++i)
        candidate = path.string() + ".unreadable." + std::to_string(i);
    return candidate;
}

} // namespace

bool PlayerPrefs::Open(const std::string& folder) {
    Store& s = S();
    Close();
    s.lazy = false;
    s.failedFolder.clear();
    s.values.clear();

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        Debug::LogError("the preference store cannot be opened (the folder cannot be made) " + folder);
        return false;
    }
    const fs::path path = fs::path(folder) / kWebFileName;
    if (std::ifstream in(path, std::ios::binary); in) {
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto json = nlohmann::json::parse(text, nullptr, false);
        bool readable = json.is_object();
        if (readable) {
            for (const auto& [key, value] : json.items()) {
                if (!value.is_string()) {
                    readable = false;
                    break;
                }
                s.values[key] = value.get<std::string>();
            }
        }
        if (!readable) {
            // Keep what the player had; a fresh store is better than none.
            s.values.clear();
            const fs::path kept = FreeName(path);
            fs::rename(path, kept, ec);
            Debug::LogError("the preference store is unreadable (not a JSON object of texts), kept as " +
                            kept.string());
            if (ec) {
                Debug::LogError("the preference store cannot be moved aside: " + ec.message());
                return false;
            }
        }
    }
    s.open = true;
    s.folder = folder;
    return true;
}

void PlayerPrefs::Close() {
    Store& s = S();
    if (!s.open) return;
    Commit(s);
    s.open = false;
    s.values.clear();
    s.folder.clear();
}

bool PlayerPrefs::IsOpen() {
    return S().open;
}

// The file is in the data folder, whose keeping across runs is Storage's to tell.
bool PlayerPrefs::IsPersistent() {
    return S().open;
}

const std::string& PlayerPrefs::Folder() {
    return S().folder;
}

// The page's file system has no power-loss window of its own to close: a commit is
// durable once Storage has carried it to IndexedDB, which it does after every commit.
void PlayerPrefs::SetDurable(bool durable) {
    S().durable = durable;
}

bool PlayerPrefs::IsDurable() {
    return S().durable;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    if (!EnsureOpen()) return std::string(defaultValue);
    const Store& s = S();
    auto it = s.values.find(key);
    return it == s.values.end() ? std::string(defaultValue) : it->second;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    const std::string text = GetString(key);
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return defaultValue;
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() ? value : defaultValue;
}

bool PlayerPrefs::HasKey(std::string_view key) {
    if (!EnsureOpen()) return false;
    return S().values.contains(key);
}

bool PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    if (!Ready("store", key)) return false;
    Store& s = S();
    s.values.insert_or_assign(std::string(key), std::string(value));
    s.dirty = true;
    return true;
}

bool PlayerPrefs::SetFloat(std::string_view key, float value) {
    // The fewest digits that read back exactly.
    char buffer[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return SetString(key, buffer);
}

bool PlayerPrefs::DeleteKey(std::string_view key) {
    if (!Ready("delete", key)) return false;
    Store& s = S();
    if (auto it = s.values.find(key); it != s.values.end()) {
        s.values.erase(it);
        s.dirty = true;
    }
    return true;
}

bool PlayerPrefs::DeleteAll() {
    if (!Ready("delete", "every key")) return false;
    Store& s = S();
    s.values.clear();
    s.dirty = true;
    return true;
}

bool PlayerPrefs::Save() {
    if (!Ready("save", "")) return false;
    return Commit(S());
}

} // namespace engine
