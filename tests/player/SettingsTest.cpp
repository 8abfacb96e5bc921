// The deployment settings file.
#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "engine/Debug.h"
#include "engine/Settings.h"

using engine::Settings;

// Settings are static and would carry over into later tests, so TearDown clears them after each
// one.
class SettingsTest : public ::testing::Test {
protected:
    void TearDown() override { Settings::Clear(); }
    testing_support::TempDir folder;
};

TEST_F(SettingsTest, ReadsAFlatObject) {
    const std::string path = folder / "settings.json";
    testing_support::WriteBytes(path, R"({"StrKey":"abcdefgh","version":3,"flag":true,"none":null})");
    ASSERT_TRUE(Settings::Load(path));
    EXPECT_EQ(Settings::Get("StrKey", "x"), "abcdefgh");
    // Numbers and booleans are kept as text, 3 as "3" and true as "true", whereas null counts as
    // absent and gives the default.
    EXPECT_EQ(Settings::Get("version", "x"), "3");
    EXPECT_EQ(Settings::Get("flag", "x"), "true");
    EXPECT_EQ(Settings::Get("none", "x"), "x");
    EXPECT_EQ(Settings::Get("absent", "x"), "x");
}

TEST_F(SettingsTest, MissingOrDamagedFileGivesDefaults) {
    // This earlier value shows that a failed Load also drops what was set before: "d" comes back
    // below, not "leftover".
    Settings::Set("StrKey", "leftover");
    engine::LogCapture log;
    EXPECT_FALSE(Settings::Load(folder / "absent.json"));
    EXPECT_EQ(Settings::Get("StrKey", "d"), "d");
    // A missing file is a normal case and logs nothing, unlike the damaged one that follows.
    EXPECT_TRUE(log.Errors().empty());

    // "[1,2]" is valid JSON, but its top level is a list and not an object.
    testing_support::WriteBytes(folder / "bad.json", "[1,2]");
    EXPECT_FALSE(Settings::Load(folder / "bad.json"));
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"the settings file is not a JSON object " + (folder / "bad.json")});
}

TEST(SettingsFileTest, PackagedFileHoldsTheCipherSettings) {
    ASSERT_TRUE(Settings::Load(std::string(DRAGONS_ASSETS_DIR) + "/settings.json"));
    for (const char* key : {"StrKey", "StrIV"}) {
        const std::string value = Settings::Get(key, "");
        // The empty default makes a missing key fail the size check.
        EXPECT_EQ(value.size(), 8u) << key;
        for (char c : value)
            EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << key;
    }
    // This test has no fixture, so it clears the packaged values itself.
    Settings::Clear();
}

TEST_F(SettingsTest, HostileFilesGiveDefaultsWithOneErrorLine) {
    // 100,000 brackets are far beyond the 256 levels named in the error, deep enough to exhaust
    // the stack of a parser that recurses without a limit.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Row {
        const char* name;
        std::string text;
        bool loaded;
        std::string error; // after the file's path
    } rows[] = {
        {"a value nested 100,000 deep", R"({"StrKey": "k", "deep": )" + deep + "}", false,
         ": nested deeper than 256 levels"},
        {"a whole file nested too deep", deep, false, ": nested deeper than 256 levels"},
        {"a shallow list is kept as its text", R"({"StrKey": "k", "list": [1, [2]]})", true, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::WriteBytes(folder / "hostile.json", row.text);
        engine::LogCapture log;
        EXPECT_EQ(Settings::Load(folder / "hostile.json"), row.loaded);
        // In the first row StrKey stands before the deep value, yet the default is expected: a
        // file that fails leaves none of its values behind.
        EXPECT_EQ(Settings::Get("StrKey", "d"), row.loaded ? "k" : "d");
        if (row.loaded) {
            // The list is written out anew and not copied from the file, so "[1, [2]]" loses its
            // space.
            EXPECT_EQ(Settings::Get("list", ""), "[1,[2]]");
            EXPECT_TRUE(log.Errors().empty());
        } else {
            EXPECT_EQ(log.Errors(), std::vector<std::string>{"the settings file is not a JSON object " +
                                                             (folder / "hostile.json") + row.error});
        }
    }
}
