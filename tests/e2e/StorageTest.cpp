// Storage met broken or tampered at launch: the game still signs in, reaches its main
// screen with the player's record and says once what it cannot keep; a purchase
// reaches storage as one save.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/AppPath.h"
#include "player/JsonTools.h"
#include "player/UserData.h"
#include "screens/ScreenWorld.h"
#include "sdk/login/LoginSdk.h"

namespace fs = std::filesystem;

namespace {

const std::string SaveName = "dragons.korvel";

/// A player some way into the game, the record the tests expect to find again.
UserData Played() {
    UserData r;
    r.goldNum = 497.7f;
    r.level = 9;
    r.tutorialStep = 6;
    r.monsterArr = {3, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, 52, 1, -1, -1};
    return r;
}

int Count(const std::vector<std::string>& lines, const std::string& start) {
    int n = 0;
    for (const std::string& line : lines)
        n += line.rfind(start, 0) == 0;
    return n;
}

/// The save file is gone, its preference copy is whole.
class MissingSaveFileTest : public ScreenWorld {
protected:
    void BeforeInstall() override {
        JsonTools::WriteJson(SaveName, Played());
        fs::remove(JsonTools::FilePath(SaveName));
    }
};

TEST_F(MissingSaveFileTest, TheGameOpensWithTheCopysRecordAndPutsTheFileBack) {
    engine::LogCapture log;
    BootToReady();
    auto* user = UserdataCtrl::Instance();
    EXPECT_FLOAT_EQ(user->GoldCost(), 497.7f);
    EXPECT_EQ(user->Level(), 9);
    EXPECT_EQ(user->MonsterArr(), Played().monsterArr);
    EXPECT_EQ(Game()->levelText.Get()->text(), "第9关");
    EXPECT_EQ(Count(log.Errors(), "the save file is missing, reading its preference copy: "), 1);

    user->Flush();
    std::string stored, json, error;
    ASSERT_TRUE(JsonTools::ReadSaveFile(JsonTools::FilePath(SaveName), stored, error)) << error;
    ASSERT_TRUE(JsonTools::DecodeText(stored, json, error)) << error;
    UserData onDisk;
    ASSERT_TRUE(UserData::FromJson(json, onDisk, error)) << error;
    EXPECT_FLOAT_EQ(onDisk.goldNum, 497.7f);
    EXPECT_EQ(onDisk.level, 9);
}

/// A folder stands where the preference database should be: nothing can be kept there.
class UnwritablePreferencesTest : public ScreenWorld {
protected:
    void BeforeInstall() override {
        JsonTools::WriteJson(SaveName, Played());
        engine::PlayerPrefs::Close();
        const std::string db =
            engine::Application::persistentDataPath() + "/" + std::string(engine::PlayerPrefs::FileName);
        fs::remove(db);
        fs::remove(db + "-wal");
        fs::remove(db + "-shm");
        fs::create_directory(db);
    }
};

TEST_F(UnwritablePreferencesTest, TheGameSignsInAndPlaysOnTheSavesRecordSayingSoOnce) {
    engine::LogCapture log;
    BootToReady();
    auto* user = UserdataCtrl::Instance();
    EXPECT_FLOAT_EQ(user->GoldCost(), 497.7f);
    EXPECT_EQ(user->Level(), 9);
    EXPECT_FALSE(engine::PlayerPrefs::IsPersistent());
    EXPECT_EQ(Count(log.Errors(), "the preference store cannot be kept ("), 1);
    ASSERT_NE(Toast(), nullptr) << "the player is told too";
    EXPECT_EQ(Toast()->tipText.Get()->text(), "无法保存偏好设置，退出游戏后需重新登录");

    // Play goes on: a purchase is saved to the file, without a line about the store.
    Seconds(1.5f);
    log.Clear();
    const float gold = user->GoldCost();
    Tap(Game()->attackBtn.Get());
    ASSERT_LT(user->GoldCost(), gold);
    user->Flush();
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_EQ(JsonTools::ReadJson<UserData>(SaveName).goldNum, user->GoldCost());
}

/// Another process holds the preference database, readers shut out, for the first
/// seconds of a launch; the player signed in on an earlier launch.
class LockedPreferencesTest : public ScreenWorld {
protected:
    void Configure() override { engine::Settings::Set("LoginStartAccount", "keep"); }
    void BeforeInstall() override {
        JsonTools::WriteJson(SaveName, Played());
        engine::PlayerPrefs::SetString(sdk::login::LoginSdk::AccountKey,
                                       R"({"openId":"o-1","unionId":"u-1","name":"Guest"})");
        engine::PlayerPrefs::Save();
        engine::PlayerPrefs::Close();
        const std::string db =
            engine::Application::persistentDataPath() + "/" + std::string(engine::PlayerPrefs::FileName);
        ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
            SQLITE_OK);
        release = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(4500));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        });
    }
    void TearDown() override {
        if (release.joinable()) release.join();
        ScreenWorld::TearDown();
    }
    sqlite3* other = nullptr;
    std::thread release;
};

TEST_F(LockedPreferencesTest, TheLockIsWaitedOutAndTheStoredAccountSignsIn) {
    engine::LogCapture log;
    BootToReady();
    EXPECT_TRUE(engine::PlayerPrefs::IsPersistent());
    EXPECT_EQ(ViewOfLoading(), nullptr);
    EXPECT_EQ(sdk::login::LoginSdk::StoredAccount().value_or(sdk::login::Account{}).unionId, "u-1");
    EXPECT_EQ(UserdataCtrl::Instance()->Level(), 9);
    EXPECT_EQ(Count(log.Errors(), "the preference store"), 0);
}

/// A tampered save: values the game never writes.
class HostileSaveTest : public ScreenWorld {
protected:
    void BeforeInstall() override {
        std::string error;
        const std::string stored = JsonTools::EncodeText(
            R"({"goldNum":50,"level":2147483647,"gameCount":2147483647,"tutorialStep":7,)"
            R"("monsterArr":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,-1]})",
            error);
        fs::create_directories(AppPath::JsonPath());
        ASSERT_TRUE(JsonTools::WriteSaveFile(JsonTools::FilePath(SaveName), stored, error)) << error;
    }
};

TEST_F(HostileSaveTest, TheGameOpensOnValuesItCanPlayOnAndTheStartButtonWorks) {
    engine::LogCapture log;
    BootToReady();
    auto* user = UserdataCtrl::Instance();
    EXPECT_EQ(user->Level(), 230);
    EXPECT_EQ(user->TutorialStep(), 6);
    EXPECT_EQ(user->MonsterArr().size(), 15u);
    EXPECT_EQ(Count(log.Errors(), "the save holds values the game cannot write, corrected: "), 1);

    // A full board: a purchase takes no gold, since no cell could take the unit.
    Seconds(1.5f);
    const float gold = user->GoldCost();
    Tap(Game()->attackBtn.Get());
    EXPECT_EQ(user->GoldCost(), gold);

    Tap(Game()->startBtn.Get());
    EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Runing);
}

class PurchaseSaveTest : public ScreenWorld {};

TEST_F(PurchaseSaveTest, APurchaseIsOneSaveOfPriceUnitAndPurchaseLevel) {
    BootToReady();
    Seconds(1.5f);
    auto* user = UserdataCtrl::Instance();
    // The tutorial's drag first, so the dragon button sells.
    user->UpdateTutorialStep(1);
    Game()->RefreshBtnState();
    const UserData before = user->UserData;
    const auto saves = user->SaveCount();
    Tap(Game()->attackBtn.Get());
    ASSERT_LT(user->GoldCost(), before.goldNum);
    EXPECT_EQ(user->SaveCount(), saves + 1) << "price, unit, purchase level and step in one record";

    user->Flush();
    const UserData saved = JsonTools::ReadJson<UserData>(SaveName);
    EXPECT_EQ(saved.goldNum, user->GoldCost());
    EXPECT_EQ(saved.monsterArr[0], 1);
    EXPECT_EQ(saved.leftLevel, before.leftLevel + 1);
    EXPECT_EQ(saved.tutorialStep, 2);
}

// The program itself on a data folder it may read but not write (as root, run as
// another user, since root writes anyway): it still reaches the main screen with the
// save's record through its driver.
TEST(ReadOnlyDataFolderTest, TheProgramReachesTheMainScreenWithTheSavesRecord) {
    if (::geteuid() == 0 && std::system("command -v setpriv > /dev/null") != 0)
        GTEST_SKIP() << "running as root without setpriv: the folder cannot be made read-only";
    testing_support::TempDir dir;
    {
        engine::World world;
        engine::Application::SetPersistentDataPath(dir.str());
        engine::Settings::Load(std::string(DRAGONS_ASSETS_DIR) + "/settings.json");
        JsonTools::WriteJson(SaveName, Played());
        engine::PlayerPrefs::Close();
        engine::Settings::Clear();
    }
    const std::string commands = dir.str() + "/commands";
    std::ofstream(commands) << R"({"cmd":"until","panel":"GamePanel","max_frames":1800})"
                            << "\n"
                            << R"({"cmd":"state"})"
                            << "\n"
                            << R"({"cmd":"quit"})"
                            << "\n";
    for (const auto& entry : fs::recursive_directory_iterator(dir.str()))
        ::chmod(entry.path().c_str(), entry.is_directory() ? 0555 : 0444);
    ::chmod(dir.str().c_str(), 0555);

    const bool root = ::geteuid() == 0;
    const std::string asOther = root ? "setpriv --reuid 65534 --regid 65534 --clear-groups " : "";
    // The other user must be able to pass through the folders above the data folder,
    // the program and its packaged files (a checkout may sit in a private folder).
    std::vector<std::pair<std::string, mode_t>> opened;
    for (const std::string& below :
         {dir.str(), std::string(DRAGONS_BINARY_DIR), std::string(DRAGONS_ASSETS_DIR)})
        for (fs::path p = fs::path(below).parent_path(); root && p != p.root_path(); p = p.parent_path()) {
            struct stat st {};
            if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH)) continue;
            opened.emplace_back(p.string(), st.st_mode & 07777);
            ::chmod(p.c_str(), (st.st_mode & 07777) | S_IXOTH);
        }
    const std::string command = asOther + "'" + DRAGONS_BINARY_DIR +
                                "/src/app/dragons' --headless --drive --data-dir '" + dir.str() + "' < '" +
                                commands + "' 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        output.append(buffer, n);
    const int status = ::pclose(out);
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        ::chmod(it->first.c_str(), it->second);
    ::chmod(dir.str().c_str(), 0755);
    for (const auto& entry : fs::recursive_directory_iterator(dir.str()))
        ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);

    EXPECT_EQ(status, 0) << output;
    std::vector<nlohmann::json> replies;
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
        if (!line.empty() && line[0] == '{') replies.push_back(nlohmann::json::parse(line, nullptr, false));
    }
    ASSERT_EQ(replies.size(), 3u) << output;
    EXPECT_EQ(replies[0]["ok"], true) << output;
    EXPECT_EQ(replies[1]["record"]["level"], 9) << output;
    EXPECT_FLOAT_EQ(replies[1]["record"]["goldNum"].get<float>(), 497.7f);
    int storeLines = 0;
    for (const std::string& line : lines)
        storeLines += line.find("the preference store cannot be kept (") != std::string::npos;
    EXPECT_EQ(storeLines, 1) << output;
}

} // namespace
