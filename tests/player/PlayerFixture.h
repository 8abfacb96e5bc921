#pragma once
// Shared set-up of the player tests: a fresh world whose persistent data folder is an
// empty folder of this test binary, and helpers to look at the save.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/TempDir.h"
#include "core/AppPath.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/Settings.h"
#include "engine/World.h"

/// The data folder every player test uses; the engine is pointed at it once.
inline const std::string& PlayerDataFolder() {
    static testing_support::TempDir folder;
    static const std::string path = [] {
        engine::Application::SetPersistentDataPath(folder.str());
        return folder.str();
    }();
    return path;
}

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(PlayerDataFolder()))
            std::filesystem::remove_all(entry.path(), ec);
        world = std::make_unique<engine::World>(); // closes the preference store, resets singletons
        engine::Settings::Clear();
    }
    void TearDown() override {
        engine::PlayerPrefs::Close();
        engine::Settings::Clear();
        world.reset();
    }

    static std::string SavePath() { return AppPath::JsonPath() + "dragons.korvel"; }
    static std::string Mirror() { return engine::PlayerPrefs::GetString("dragons.korvel"); }

    std::unique_ptr<engine::World> world;
};

/// Sets TZ for the test's life and puts the old zone back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string old_;
    bool hadOld_ = false;
};
