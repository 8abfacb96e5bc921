// The SQLite preference store: values, persistence across reopening, damaged files.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "common/TempDir.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"

using engine::PlayerPrefs;

// The store is static and so shared by the whole test program, which is why each test opens it on
// a temporary folder of its own and closes it afterwards. TearDown runs before the folder member
// is destroyed, so the database is closed by the time its folder goes. Tests that alter the file
// themselves close the store first and open it again.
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
    // The length 8 is passed because a string built from the bare literal would end at the NUL,
    // after "with". Writing to "a" again also checks that a second value replaces the first.
    EXPECT_TRUE(PlayerPrefs::SetString("a", std::string("with\0nul", 8)));
    EXPECT_TRUE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetString("a"), std::string("with\0nul", 8));

    PlayerPrefs::SetInt("i", -42);
    PlayerPrefs::SetFloat("f", 2.1f);
    EXPECT_EQ(PlayerPrefs::GetInt("i"), -42);
    // 2.1 has no exact binary form, so this plain equality holds only if the stored value gives
    // back the very same float.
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
    // A SQLite database starts with a fixed header, which 4096 bytes of 'Z' lack, so SQLite cannot
    // take the file for a database.
    testing_support::WriteBytes(db, std::string(4096, 'Z'));

    engine::LogCapture log;
    ASSERT_TRUE(PlayerPrefs::Open(folder.str()));
    ASSERT_EQ(log.Errors().size(), 1u);
    // A result of 0 from rfind with position 0 means the line starts with this text. The reason in
    // the brackets is left open.
    EXPECT_EQ(log.Errors()[0].rfind("the preference store is unreadable (", 0), 0u) << log.Errors()[0];
    EXPECT_EQ(testing_support::ReadBytes(db + ".unreadable"), std::string(4096, 'Z'));
    EXPECT_TRUE(PlayerPrefs::SetString("k", "v"));
    EXPECT_TRUE(PlayerPrefs::Save());
}

namespace {

/// Runs SQL on the store's file through a connection of its own.
void RunSql(const std::string& db, const char* sql) {
    // sqlite3_open creates a missing file, which the cases below need after moving the real
    // database away. A failed ASSERT here leaves only this helper, not the test that called it.
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(c, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(c);
    sqlite3_close(c);
}

} // namespace

TEST_F(PlayerPrefsTest, AStoreThatCannotTakeAChangeFallsBackToMemoryWithOneLine) {
    PlayerPrefs::SetString("kept", "before");
    PlayerPrefs::Close();
    const std::string db = folder / std::string(PlayerPrefs::FileName);
    // spoil and mend are a pair, both run while the store is closed: the first puts an obstacle in
    // the way, the second brings the original database back for the final checks.
    struct Case {
        const char* name;
        std::function<void()> spoil, mend;
        const char* keptValue; // what the store still reads from the folder's database
    };
    const Case cases[] = {
        {"a folder in its place",
         [&] {
             std::filesystem::rename(db, db + ".moved");
             std::filesystem::create_directory(db);
         },
         [&] {
             std::filesystem::remove(db);
             std::filesystem::rename(db + ".moved", db);
         },
         ""},
        {"a table of another layout",
         [&] {
             std::filesystem::rename(db, db + ".moved");
             RunSql(db, "CREATE TABLE prefs (name TEXT, data BLOB NOT NULL)");
         },
         [&] {
             std::filesystem::remove(db);
             std::filesystem::rename(db + ".moved", db);
         },
         ""},
        {"a table with a column the store does not fill",
         [&] {
             std::filesystem::rename(db, db + ".moved");
             // Reading by key works on this table, so "before" is still found. An insert that
             // fills only key and value breaks the NOT NULL rule of owner, so the obstacle shows
             // only when something is written.
             RunSql(db, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT, owner TEXT NOT NULL);"
                        "INSERT INTO prefs VALUES ('kept', 'before', 'another program')");
         },
         [&] {
             std::filesystem::remove(db);
             std::filesystem::rename(db + ".moved", db);
         },
         "before"},
        {"a read-only folder", [&] { ::chmod(folder.str().c_str(), 0555); },
         [&] { ::chmod(folder.str().c_str(), 0755); }, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Skipping before spoil means there is nothing to mend.
        if (std::string(c.name) == "a read-only folder" && ::geteuid() == 0) continue; // root writes anyway
        c.spoil();
        engine::LogCapture log;
        // Open succeeds even when the store falls back to memory; IsPersistent is what tells the
        // two states apart.
        ASSERT_TRUE(PlayerPrefs::Open(folder.str()));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(log.Errors()[0].rfind("the preference store cannot be kept (", 0), 0u) << log.Errors()[0];
        EXPECT_TRUE(log.Errors()[0].ends_with(": preferences last until the game ends")) << log.Errors()[0];
        EXPECT_FALSE(PlayerPrefs::IsPersistent());
        EXPECT_EQ(PlayerPrefs::GetString("kept"), c.keptValue);
        // Changes work for the run, without a line each.
        EXPECT_TRUE(PlayerPrefs::SetString("k", "v"));
        EXPECT_TRUE(PlayerPrefs::Save());
        EXPECT_EQ(PlayerPrefs::GetString("k"), "v");
        // The count covers the SetString and Save above as well: the one line logged by Open has
        // to stay the only one.
        EXPECT_EQ(log.Errors().size(), 1u);
        // Closing ends the run in memory, so "k" is gone at the next Open, and it comes before
        // mend swaps the files.
        PlayerPrefs::Close();

        c.mend();
        ASSERT_TRUE(PlayerPrefs::Open(folder.str()));
        EXPECT_TRUE(PlayerPrefs::IsPersistent());
        EXPECT_EQ(PlayerPrefs::GetString("kept"), "before") << "the folder's database was left as it was";
        EXPECT_FALSE(PlayerPrefs::HasKey("k"));
        PlayerPrefs::Close();
    }
}

TEST_F(PlayerPrefsTest, ALockHeldByAnotherProcessForSecondsIsWaitedOut) {
    PlayerPrefs::SetString("account", "signed in");
    // The value is committed and the store's own connection ended here, so the other connection
    // can take its exclusive lock.
    PlayerPrefs::Close();
    const std::string db = folder / std::string(PlayerPrefs::FileName);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    // Exclusive locking: readers are shut out too, not only writers.
    ASSERT_EQ(
        sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
        SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::seconds(3)); // longer than a default busy wait
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other); // ends the exclusive lock
    });

    engine::LogCapture log;
    const bool opened = PlayerPrefs::Open(folder.str());
    // The join comes before the first ASSERT, since a failed ASSERT returns from the test and
    // destroying a thread that is not joined ends the whole program.
    release.join();
    ASSERT_TRUE(opened);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_TRUE(PlayerPrefs::IsPersistent());
    EXPECT_EQ(PlayerPrefs::GetString("account"), "signed in");
    EXPECT_TRUE(PlayerPrefs::SetString("account", "again"));
    EXPECT_TRUE(PlayerPrefs::Save());
}

// Without the fixture no Open has been called here, and Close drops what an earlier test may have
// left bound. SetString must then find the folder and open the store by itself.
TEST(PlayerPrefsUnboundTest, BindsToThePersistentDataFolderOnFirstUse) {
    testing_support::TempDir folder;
    const std::string previous = engine::Application::persistentDataPath();
    engine::Application::SetPersistentDataPath(folder.str());
    PlayerPrefs::Close();

    EXPECT_TRUE(PlayerPrefs::SetString("k", "v"));
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::Folder(), folder.str());
    EXPECT_TRUE(std::filesystem::exists(folder / std::string(PlayerPrefs::FileName)));

    // The store is closed before the old path returns, so the next use binds to that path and not
    // to the temporary folder about to be deleted.
    PlayerPrefs::Close();
    engine::Application::SetPersistentDataPath(previous);
}
