// The enciphered save: file and preference mirror, fallbacks, damage, crashes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "PlayerFixture.h"
#include "engine/Crypto.h"
#include "engine/Debug.h"
#include "player/AtomicFile.h"
#include "player/JsonTools.h"
#include "player/UserData.h"
#include "player/UserdataCtrl.h"

namespace fs = std::filesystem;

namespace {

// The same name selects the save file and serves as the key of its preference copy.
const std::string Name = "dragons.korvel";

// The tests tell a restored save from a fresh one by comparing records, so this one must stay
// unequal to a default UserData.
UserData Played() {
    UserData r;
    r.goldNum = 1234.5f;
    r.level = 17;
    r.monsterArr[0] = 3;
    r.sceneList = {2, 4};
    return r;
}

// Equal text gives equal output under the same key and IV, which lets the tests compare the result
// with Mirror() directly. The error is dropped; a failure shows up in the comparison that follows.
std::string Enciphered(const std::string& json) {
    std::string error;
    return JsonTools::EncodeText(json, error);
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    // Searching backwards from position 0 can match only at the start, so the rest of the string
    // is not scanned.
    return s.rfind(prefix, 0) == 0;
}

} // namespace

class JsonToolsTest : public PlayerFixture {};

TEST_F(JsonToolsTest, FirstReadCreatesTheDefaultSaveAndMirror) {
    engine::LogCapture log;
    EXPECT_EQ(JsonTools::ReadJson<UserData>(Name), UserData());
    EXPECT_TRUE(log.Errors().empty());

    const std::string file = testing_support::ReadBytes(SavePath());
    ASSERT_TRUE(StartsWith(file, "\xEF\xBB\xBF"));
    // The byte order mark takes three bytes and belongs to the file alone; the mirror holds the
    // bare text.
    const std::string stored = file.substr(3);
    EXPECT_EQ(Mirror(), stored);
    // Base64 comes in groups of four characters and DES in blocks of eight bytes. A JSON text of
    // 15 bytes, for example, is padded to 16 and stored as 24 characters.
    EXPECT_EQ(stored.size() % 4, 0u);
    EXPECT_EQ(stored.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    auto cipher = engine::Crypto::Base64Decode(stored);
    ASSERT_TRUE(cipher.ok);
    EXPECT_EQ(cipher.data.size() % 8, 0u);
    std::string json, error;
    ASSERT_TRUE(JsonTools::DecodeText(stored, json, error)) << error;
    EXPECT_EQ(json, UserData().ToJson());
}

TEST_F(JsonToolsTest, WrittenRecordReadsBackWithOrWithoutByteOrderMark) {
    JsonTools::WriteJson(Name, Played());
    EXPECT_EQ(JsonTools::ReadJson<UserData>(Name), Played());

    testing_support::WriteBytes(SavePath(), Mirror()); // the same text without the mark
    EXPECT_EQ(JsonTools::ReadJson<UserData>(Name), Played());
    // The temporary file must have been renamed into place, not left beside the save.
    EXPECT_FALSE(fs::exists(AtomicFile::TempPath(SavePath())));
}

TEST_F(JsonToolsTest, MissingFileReadsTheMirrorAndPutsTheFileBack) {
    struct Case {
        const char* name;
        std::optional<std::string> mirror; // none: no preference entry at all
        UserData expected;
        std::vector<std::string> errors; // starts of the error lines
    };
    const Case cases[] = {
        {"first launch", std::nullopt, UserData(), {}},
        {"good copy",
         Enciphered(Played().ToJson()),
         Played(),
         {"the save file is missing, reading its preference copy: "}},
        {"damaged copy",
         "damaged mirror",
         UserData(),
         {"the save file is missing, reading its preference copy: ", "the preference copy is unreadable ("}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both stores are emptied, because the previous case ended with a file and a mirror that
        // agree.
        fs::remove_all(AppPath::JsonPath());
        engine::PlayerPrefs::DeleteAll();
        if (c.mirror) engine::PlayerPrefs::SetString(Name, *c.mirror);

        engine::LogCapture log;
        EXPECT_EQ(JsonTools::ReadJson<UserData>(Name), c.expected);
        ASSERT_EQ(log.Errors().size(), c.errors.size());
        for (size_t i = 0; i < c.errors.size(); ++i)
            EXPECT_TRUE(StartsWith(log.Errors()[i], c.errors[i])) << log.Errors()[i];
        // File and copy agree again, so the next launch reads the same record quietly.
        EXPECT_EQ(Mirror(), Enciphered(c.expected.ToJson()));
        log.Clear();
        // The second read logs nothing only if the first one has put the file back.
        EXPECT_EQ(JsonTools::ReadJson<UserData>(Name), c.expected);
        EXPECT_TRUE(log.Errors().empty());
        // Only the damaged copy has two error lines. Its text must be kept under a second key, as
        // the mirror itself has just been overwritten with the default record.
        if (c.errors.size() == 2) {
            EXPECT_EQ(engine::PlayerPrefs::GetString(Name + ".unreadable"), *c.mirror) << "kept, not lost";
        }
    }
}

TEST_F(JsonToolsTest, UndecipherableFileIsKeptAndTheMirrorRestoresIt) {
    // The entries fail at successive stages: Base64, deciphering, JSON parsing and the type of a
    // member, and last a file with no content. The second one decodes to 16 bytes, two whole DES
    // blocks, so its length alone does not give it away.
    const std::string damages[] = {
        "\xEF\xBB\xBF"
        "not base64 at all!",
        "\xEF\xBB\xBF" + engine::Crypto::Base64Encode("sixteen bytes..."), // wrong cipher
        "\xEF\xBB\xBF" + Enciphered("{\"level\":"),                        // not JSON
        "\xEF\xBB\xBF" + Enciphered("{\"level\":\"seven\"}"),              // wrong member type
        "",                                                                // emptied
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage);
        // Removing the folder frees the name ending in .unreadable; otherwise the next damaged
        // file would get a numbered name and the check below would read the old one.
        fs::remove_all(AppPath::JsonPath());
        JsonTools::WriteJson(Name, Played());
        testing_support::WriteBytes(SavePath(), damage);

        engine::LogCapture log;
        EXPECT_EQ(JsonTools::ReadJson<UserData>(Name), Played());
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(StartsWith(log.Errors()[0], "the save file is unreadable (")) << log.Errors()[0];
        EXPECT_NE(log.Errors()[0].find("kept as " + SavePath() + ".unreadable"), std::string::npos);
        EXPECT_EQ(testing_support::ReadBytes(SavePath() + ".unreadable"), damage);
        // The record is back in place, so the next launch does not start afresh.
        EXPECT_EQ(JsonTools::ReadJson<UserData>(Name), Played());
    }
}

TEST_F(JsonToolsTest, UnreadableFileAndMirrorStartFromDefaultsAndKeepEveryDamagedFile) {
    JsonTools::WriteJson(Name, Played());
    // The mirror is damaged after WriteJson, which would otherwise overwrite it with a good copy.
    engine::PlayerPrefs::SetString(Name, "damaged mirror");
    testing_support::WriteBytes(SavePath(), "first damage");

    engine::LogCapture log;
    EXPECT_EQ(JsonTools::ReadJson<UserData>(Name), UserData());
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(StartsWith(log.Errors()[0], "the save file is unreadable ("));
    EXPECT_TRUE(StartsWith(log.Errors()[1], "the preference copy is unreadable (")) << log.Errors()[1];
    EXPECT_TRUE(log.Errors()[1].ends_with("), starting from a new record"));

    testing_support::WriteBytes(SavePath(), "second damage");
    // The first read has stored a default record in the mirror. Deleting it leaves the second
    // damaged file without a copy to restore from.
    engine::PlayerPrefs::DeleteKey(Name);
    log.Clear();
    EXPECT_EQ(JsonTools::ReadJson<UserData>(Name), UserData());
    EXPECT_EQ(log.Errors().size(), 2u);
    // The second file gets a number, so the first one kept is not overwritten.
    EXPECT_EQ(testing_support::ReadBytes(SavePath() + ".unreadable"), "first damage");
    EXPECT_EQ(testing_support::ReadBytes(SavePath() + ".unreadable.1"), "second damage");
}

TEST_F(JsonToolsTest, FileThatCannotBeReadFallsBackToTheMirror) {
    JsonTools::WriteJson(Name, Played());
    fs::remove(SavePath());
    fs::create_directory(SavePath()); // exists, but reading it fails

    engine::LogCapture log;
    EXPECT_EQ(JsonTools::ReadJson<UserData>(Name), Played());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(StartsWith(log.Errors()[0], "the save file cannot be read: read " + SavePath()))
        << log.Errors()[0];
    // A failed read does not prove that the content is bad, so unlike an unreadable save it is
    // left where it is.
    EXPECT_TRUE(fs::is_directory(SavePath())); // nothing moved or rewritten
}

TEST_F(JsonToolsTest, UnwritableFolderStillUpdatesTheMirror) {
    fs::create_directories(AppPath::PersistentDataPath());
    // A plain file with the folder's name makes creating the folder fail, before any save file is
    // opened.
    testing_support::WriteBytes(AppPath::PersistentDataPath() + "/data", "a file where the folder should be");

    engine::LogCapture log;
    JsonTools::WriteJson(Name, Played());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(StartsWith(log.Errors()[0], "the save folder cannot be created: ")) << log.Errors()[0];
    EXPECT_EQ(Mirror(), Enciphered(Played().ToJson()));

    // A folder that exists but cannot take the file: the mirror is updated all the same.
    fs::remove(AppPath::PersistentDataPath() + "/data");
    // The parent folder is usable now, so the temporary file can be written and the failure comes
    // at the rename, which cannot put a file over a folder. The temporary file must then be
    // removed again.
    fs::create_directories(SavePath()); // the save's own name is taken by a folder
    log.Clear();
    UserData later = Played();
    later.level = 18;
    JsonTools::WriteJson(Name, later);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(StartsWith(log.Errors()[0], "the save file cannot be written: rename ")) << log.Errors()[0];
    EXPECT_EQ(Mirror(), Enciphered(later.ToJson()));
    EXPECT_FALSE(fs::exists(AtomicFile::TempPath(SavePath())));
}

TEST_F(JsonToolsTest, ALinkPlantedAtTheTemporaryNameIsNeverFollowed) {
    JsonTools::WriteJson(Name, Played());
    const std::string victim = PlayerDataFolder() + "/victim";
    testing_support::WriteBytes(victim, "not the game's");
    // Opening the temporary name through this link would overwrite the victim, and renaming the
    // link would turn the save itself into one. The checks below cover both.
    fs::create_symlink(victim, AtomicFile::TempPath(SavePath()));

    UserData next = Played();
    next.level = 30;
    engine::LogCapture log;
    JsonTools::WriteJson(Name, next);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(testing_support::ReadBytes(victim), "not the game's");
    EXPECT_FALSE(fs::is_symlink(SavePath()));
    EXPECT_EQ(JsonTools::ReadJson<UserData>(Name), next);
}

// Enciphering has to succeed before the file or the mirror is touched, so a failure leaves the two
// in agreement on the old record.
TEST_F(JsonToolsTest, FailedEncipheringChangesNothing) {
    JsonTools::WriteJson(Name, Played());
    const std::string file = testing_support::ReadBytes(SavePath());
    const std::string mirror = Mirror();

    // DES takes a key of exactly 8 bytes and this one has 5.
    engine::Settings::Set("StrKey", "short");
    engine::LogCapture log;
    JsonTools::WriteJson(Name, UserData());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(StartsWith(log.Errors()[0], "the save cannot be enciphered: ")) << log.Errors()[0];
    EXPECT_EQ(testing_support::ReadBytes(SavePath()), file);
    EXPECT_EQ(Mirror(), mirror);
}

TEST_F(JsonToolsTest, UnusableCipherSettingsLeaveTheSaveInPlace) {
    JsonTools::WriteJson(Name, Played());
    const std::string file = testing_support::ReadBytes(SavePath());

    // The IV has 9 bytes where DES needs 8. This is a fault of the settings and says nothing about
    // the file, so the read returns defaults without storing them or moving the save aside.
    engine::Settings::Set("StrIV", "toolong!!");
    engine::LogCapture log;
    EXPECT_EQ(JsonTools::ReadJson<UserData>(Name), UserData());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(StartsWith(log.Errors()[0], "the save cannot be enciphered: ")) << log.Errors()[0];
    EXPECT_EQ(testing_support::ReadBytes(SavePath()), file);
    EXPECT_FALSE(fs::exists(SavePath() + ".unreadable"));

    engine::Settings::Clear(); // the corrected build
    // The old record comes back only because the failed read wrote nothing.
    EXPECT_EQ(JsonTools::ReadJson<UserData>(Name), Played());
}

TEST_F(JsonToolsTest, ADeploymentKeyChangesTheCipher) {
    const std::string standard = Enciphered("{}");
    // Key and IV are both 8 bytes long, so they are usable. They take effect at the next call, for
    // decoding as well as encoding.
    engine::Settings::Set("StrKey", "Other#Ky");
    engine::Settings::Set("StrIV", "Other#IV");
    const std::string other = Enciphered("{}");
    EXPECT_NE(other, standard);
    std::string json, error;
    ASSERT_TRUE(JsonTools::DecodeText(other, json, error)) << error;
    EXPECT_EQ(json, "{}");
}

// ---- crashes in the middle of a save ----

namespace {

/// Runs body in a child process with its own preference connection; the child never
/// returns into the test runner.
pid_t Child(const std::function<void()>& body) {
    engine::PlayerPrefs::Close(); // a SQLite connection must not cross a fork
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        // _exit skips the exit handlers and does not flush output buffers copied from the parent,
        // which would print test output twice.
        _exit(0);
    }
    return pid;
}

void Kill(pid_t pid) {
    // SIGKILL cannot be caught, so no cleanup runs in the child. Waiting for it ensures that the
    // child is gone before the parent looks at the files.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace

TEST_F(JsonToolsTest, KilledWhileReplacingTheFileLeavesTheOldSave) {
    JsonTools::WriteJson(Name, Played());
    // The pipe lets the child report that it has reached the critical point, so the kill does not
    // depend on timing.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);

    const pid_t pid = Child([&] {
        // Only the thread that calls fork exists in the child, so a writer thread of the parent
        // would not be there to do the save.
        engine::World inner; // a manager of its own, whose writer thread runs in this process
        UserdataCtrl::Instance()->SetBeforeReplace([&] {
            const char ready = 1;
            (void)!write(pipeFds[1], &ready, 1);
            pause(); // killed here: the new text is on disk, the old file not yet replaced
        });
        UserData next = Played();
        next.level = 99;
        JsonTools::WriteJson(Name, next);
    });
    char ready = 0;
    // This blocks until the hook has run, when the new text is complete under the temporary name.
    ASSERT_EQ(read(pipeFds[0], &ready, 1), 1);
    Kill(pid);
    close(pipeFds[0]);
    close(pipeFds[1]);

    EXPECT_TRUE(fs::exists(AtomicFile::TempPath(SavePath())));
    engine::LogCapture log;
    // The complete temporary file holds level 99, yet the read must ignore it and return the old
    // record without an error.
    EXPECT_EQ(JsonTools::ReadJson<UserData>(Name), Played());
    EXPECT_TRUE(log.Errors().empty());

    UserData next = Played();
    next.level = 20;
    JsonTools::WriteJson(Name, next); // the leftover temporary file is replaced
    EXPECT_EQ(JsonTools::ReadJson<UserData>(Name), next);
    EXPECT_FALSE(fs::exists(AtomicFile::TempPath(SavePath())));
}

TEST_F(JsonToolsTest, KilledAtRandomMomentsAlwaysLeavesAReadableSave) {
    JsonTools::WriteJson(Name, Played());
    for (int round = 0; round < 12; ++round) {
        const pid_t pid = Child([] {
            UserData r = Played();
            // The loop has no end; the child stops only when it is killed. The counter makes each
            // record different, so every write really changes the file.
            for (int i = 0;; ++i) {
                r.gameCount = i;
                JsonTools::WriteJson(Name, r);
            }
        });
        // The delay grows from 2000 to 20700 microseconds over the 12 rounds, so the kill lands at
        // different points of a save.
        usleep(static_cast<useconds_t>(2000 + round * 1700));
        Kill(pid);

        engine::LogCapture log;
        UserData back = JsonTools::ReadJson<UserData>(Name);
        // The first error is looked up only when the check fails, so an empty list is not indexed.
        EXPECT_TRUE(log.Errors().empty()) << "round " << round << ": " << log.Errors()[0];
        // Any of the child's writes may have been the last to finish, so the counter is set aside
        // and the rest must match in full.
        back.gameCount = 0;
        EXPECT_EQ(back, Played()) << "round " << round;
        EXPECT_FALSE(fs::exists(SavePath() + ".unreadable"));
    }
}
