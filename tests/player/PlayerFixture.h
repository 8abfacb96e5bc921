#pragma once
// Shared set-up of the player tests: a fresh world over the empty data folder every test
// is given, and helpers to look at the save.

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
#include "player/UserdataCtrl.h"

/// The test's own data folder, empty as the test starts.
inline std::string PlayerDataFolder() {
    return engine::Application::persistentDataPath();
}

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<engine::World>(); // closes the preference store, resets singletons
        engine::Settings::Clear();
    }
    void TearDown() override {
        // The manager's writer thread finishes its last save before the folder goes.
        if (UserdataCtrl::HasInstance()) UserdataCtrl::Instance()->Release();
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
