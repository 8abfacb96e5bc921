#pragma once
// The one temporary-folder helper of the tests: a fresh folder, removed with
// everything in it at the end, and small whole-file read and write helpers.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/Application.h"

namespace testing_support {

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dragons-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    /// The full path of a file below the folder.
    std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }

    /// Writes a file below the folder, creating its parents.
    void Write(const std::string& relative, const std::string& text) const {
        auto full = path_ / relative;
        std::filesystem::create_directories(full.parent_path());
        WriteBytes(full.string(), text);
    }
    std::string Read(const std::string& relative) const { return ReadBytes((path_ / relative).string()); }
    /// Removes everything below the folder, keeping the folder.
    void Clear() const {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(path_, ec))
            std::filesystem::remove_all(e.path(), ec);
    }

private:
    std::filesystem::path path_;
};

/// Points the engine's persistent data folder at a fresh temporary folder for the
/// holder's life, then back.
class TempDataFolder {
public:
    TempDataFolder() : previous_(engine::Application::persistentDataPath()) {
        engine::Application::SetPersistentDataPath(dir_.str());
    }
    ~TempDataFolder() { engine::Application::SetPersistentDataPath(previous_); }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    const TempDir& dir() const { return dir_; }
    std::string str() const { return dir_.str(); }

private:
    TempDir dir_;
    std::string previous_;
};

} // namespace testing_support
