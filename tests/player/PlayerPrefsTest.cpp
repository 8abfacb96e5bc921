// The SQLite preference store: values, persistence across reopening, damaged files.
#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"

using engine::PlayerPrefs;

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PlayerPrefs::Open(folder.str())); }
    void TearDown() override { PlayerPrefs::Close(); }
    testing_support::TempDir folder;
};

TEST_F(PlayerPrefsTest, StoresTextByKey) {
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetString("a", "fallback"), "fallback");

    EXPECT_TRUE(PlayerPrefs::SetString("a", "first"));
    EXPECT_TRUE(PlayerPrefs::SetString("a", std::string("with\0nul", 8)));
    EXPECT_TRUE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetString("a"), std::string("with\0nul", 8));

    PlayerPrefs::SetInt("i", -42);
    PlayerPrefs::SetFloat("f", 2.1f);
    EXPECT_EQ(PlayerPrefs::GetInt("i"), -42);
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), 2.1f);
    EXPECT_EQ(PlayerPrefs::GetInt("a", 7), 7); // not a number: the default

    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("i"));
}

TEST_F(PlayerPrefsTest, SavedValuesSurviveReopening) {
    PlayerPrefs::SetString("saved", "yes");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetString("atClose", "also");
    PlayerPrefs::Close(); // commits what is pending

    ASSERT_TRUE(PlayerPrefs::Open(folder.str()));
    EXPECT_EQ(PlayerPrefs::GetString("saved"), "yes");
    EXPECT_EQ(PlayerPrefs::GetString("atClose"), "also");
}

TEST_F(PlayerPrefsTest, UnreadableDatabaseIsKeptAsideAndReplaced) {
    PlayerPrefs::Close();
    const std::string db = folder / std::string(PlayerPrefs::FileName);
    testing_support::WriteBytes(db, std::string(4096, 'Z'));

    engine::LogCapture log;
    ASSERT_TRUE(PlayerPrefs::Open(folder.str()));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].rfind("the preference store is unreadable (", 0), 0u) << log.Errors()[0];
    EXPECT_EQ(testing_support::ReadBytes(db + ".unreadable"), std::string(4096, 'Z'));
    EXPECT_TRUE(PlayerPrefs::SetString("k", "v"));
    EXPECT_TRUE(PlayerPrefs::Save());
}

TEST(PlayerPrefsUnboundTest, BindsToThePersistentDataFolderOnFirstUse) {
    testing_support::TempDir folder;
    const std::string previous = engine::Application::persistentDataPath();
    engine::Application::SetPersistentDataPath(folder.str());
    PlayerPrefs::Close();

    EXPECT_TRUE(PlayerPrefs::SetString("k", "v"));
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::Folder(), folder.str());
    EXPECT_TRUE(std::filesystem::exists(folder / std::string(PlayerPrefs::FileName)));

    PlayerPrefs::Close();
    engine::Application::SetPersistentDataPath(previous);
}
