#pragma once
// The player record a game's data folder holds, deciphered with the packaged key: what
// a test of a whole program reads back after the game has gone.

#include <gtest/gtest.h>

#include <string>

#include "engine/Settings.h"
#include "engine/World.h"
#include "player/JsonTools.h"
#include "player/UserData.h"

namespace testing_support {

inline UserData DecodedSave(const std::string& dataDir) {
    engine::World world;
    engine::Settings::Load(std::string(DRAGONS_ASSETS_DIR) + "/settings.json");
    std::string stored, text, error;
    UserData record;
    EXPECT_TRUE(JsonTools::ReadSaveFile(dataDir + "/data/dragons.korvel", stored, error)) << error;
    EXPECT_TRUE(JsonTools::DecodeText(stored, text, error)) << error;
    EXPECT_TRUE(UserData::FromJson(text, record, error)) << error;
    return record;
}

} // namespace testing_support
