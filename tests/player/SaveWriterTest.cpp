// Saves off the frame: the manager's writer thread writes the newest record, bursts
// coalesce, the manager waits for the last write when it goes, and a failed write
// logs one line per save and leaves the last good file in place.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "PlayerFixture.h"
#include "core/ConstValue.h"
#include "engine/ApplicationEvents.h"
#include "engine/Crypto.h"
#include "engine/Debug.h"
#include "player/AtomicFile.h"
#include "player/JsonTools.h"
#include "player/SaveWriter.h"
#include "player/UserdataCtrl.h"

namespace fs = std::filesystem;

namespace {

UserdataCtrl& Ctrl() {
    return *UserdataCtrl::Instance();
}

/// The record in the save file itself, read without the fallbacks of ReadJson.
UserData FileRecord() {
    std::string stored, json, error;
    UserData record;
    EXPECT_TRUE(JsonTools::ReadSaveFile(JsonTools::FilePath("dragons.korvel"), stored, error)) << error;
    EXPECT_TRUE(JsonTools::DecodeText(stored, json, error)) << error;
    EXPECT_TRUE(UserData::FromJson(json, record, error)) << error;
    return record;
}

UserData MirrorRecord() {
    std::string json, error;
    UserData record;
    EXPECT_TRUE(JsonTools::DecodeText(engine::PlayerPrefs::GetString("dragons.korvel"), json, error))
        << error;
    EXPECT_TRUE(UserData::FromJson(json, record, error)) << error;
    return record;
}

/// Holds the writer inside its file replacements until Release: the player-data
/// manager's saves from now on, or a writer's given Hook().
class WriterGate {
public:
    WriterGate() { Ctrl().SetBeforeReplace(Hook()); }
    ~WriterGate() { Release(); } // the hook may outlive the gate: it then lets saves through
    std::function<void()> Hook() const {
        return [s = state_] {
            std::unique_lock lock(s->mutex);
            s->entered = true;
            s->changed.notify_all();
            s->changed.wait(lock, [&s] { return s->open; });
        };
    }
    void WaitUntilHeld() {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [this] { return state_->entered; });
    }
    void Release() {
        std::lock_guard lock(state_->mutex);
        state_->open = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace

class SaveWriterTest : public PlayerFixture {};

TEST_F(SaveWriterTest, ChangesReturnBeforeTheirWriteAndTheNewestRecordWins) {
    Ctrl(); // first launch: the default save exists
    SaveWriter writer;
    WriterGate gate;
    const SaveWriter::Target target{AppPath::JsonPath(),
                                    JsonTools::FilePath("dragons.korvel"),
                                    engine::PlayerPrefs::Folder() + "/PlayerPrefs.sqlite",
                                    "dragons.korvel",
                                    ConstValue::StrKey(),
                                    ConstValue::StrIV(),
                                    true,
                                    gate.Hook()};
    auto stored = [](int gold) {
        UserData r;
        r.goldNum = static_cast<float>(gold);
        return r;
    };

    writer.Submit(target, stored(1));
    gate.WaitUntilHeld(); // the first write is in progress and cannot finish
    for (int gold = 2; gold <= 50; ++gold)
        writer.Submit(target, stored(gold));
    EXPECT_EQ(writer.Finished(), 0u);
    gate.Release();
    writer.Flush();

    EXPECT_EQ(writer.Finished(), 50u);
    EXPECT_EQ(writer.WriteCount(), 2u); // the first, then only the newest of the burst
    EXPECT_EQ(FileRecord().goldNum, 50.0f);
    EXPECT_EQ(MirrorRecord().goldNum, 50.0f);
    EXPECT_TRUE(writer.TakeErrors().empty());
}

TEST_F(SaveWriterTest, AnExceptionInsideAWriteIsOneFailedSaveAndTheWriterGoesOn) {
    Ctrl();
    int throws = 1;
    SaveWriter writer;
    SaveWriter::Target target{AppPath::JsonPath(),
                              JsonTools::FilePath("dragons.korvel"),
                              engine::PlayerPrefs::Folder() + "/PlayerPrefs.sqlite",
                              "dragons.korvel",
                              ConstValue::StrKey(),
                              ConstValue::StrIV(),
                              true,
                              [&throws] {
                                  if (throws-- > 0) throw std::runtime_error("disk gone");
                              }};
    UserData first, second;
    first.goldNum = 7;
    second.goldNum = 8;
    writer.Submit(target, first);
    writer.Flush();
    EXPECT_EQ(writer.TakeErrors(), std::vector<std::string>{"the save writer failed: disk gone"});
    writer.Submit(target, second);
    writer.Flush();
    EXPECT_TRUE(writer.TakeErrors().empty());
    EXPECT_EQ(writer.Finished(), 2u);
    EXPECT_EQ(FileRecord().goldNum, 8.0f);
    EXPECT_EQ(MirrorRecord().goldNum, 8.0f);
}

TEST_F(SaveWriterTest, ABurstOfChangesEndsInTheLastRecordOnDiskAndInTheMirror) {
    engine::LogCapture log;
    for (int i = 0; i < 300; ++i)
        Ctrl().UpdateGold(1.0f);
    Ctrl().UpdateUserLevel();
    Ctrl().Flush();
    EXPECT_EQ(FileRecord(), Ctrl().UserData);
    EXPECT_EQ(MirrorRecord(), Ctrl().UserData);
    EXPECT_EQ(FileRecord().goldNum, 302.0f);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SaveWriterTest, TheManagerWaitsForItsLastWriteWhenItGoes) {
    Ctrl();
    UserData expected;
    {
        WriterGate gate;
        Ctrl().UpdateGold(5.0f);
        gate.WaitUntilHeld();
        Ctrl().UpdateUserLevel(); // waits behind the held write
        Ctrl().UpdateGameCount();
        expected = Ctrl().UserData;
        std::thread opener([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate.Release();
        });
        Ctrl().Release(); // returns only once the newest record is written
        opener.join();
    }
    EXPECT_EQ(FileRecord(), expected);
    EXPECT_EQ(MirrorRecord(), expected);
    EXPECT_EQ(JsonTools::ReadJson<UserData>("dragons.korvel"), expected);
}

TEST_F(SaveWriterTest, TheLastWriteLandsBeforeTheWorldEnds) {
    Ctrl();
    UserData expected;
    std::string bytesAtWorldEnd;
    {
        WriterGate gate;
        Ctrl().UpdateGold(5.0f);
        gate.WaitUntilHeld();
        Ctrl().UpdateSceneId(4);
        expected = Ctrl().UserData;
        std::thread opener([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate.Release();
        });
        const std::string path = SavePath();
        world.reset(); // the manager may outlive its world; the save may not
        opener.join();
        bytesAtWorldEnd = testing_support::ReadBytes(path);
    }
    world = std::make_unique<engine::World>();
    std::string json, error;
    UserData saved;
    ASSERT_TRUE(JsonTools::DecodeText(engine::Crypto::StripUtf8Bom(bytesAtWorldEnd), json, error)) << error;
    ASSERT_TRUE(UserData::FromJson(json, saved, error)) << error;
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(MirrorRecord(), expected);
}

TEST_F(SaveWriterTest, AFailedWriteLogsOneLinePerSaveAndKeepsTheLastGoodFile) {
    Ctrl().UpdateUserLevel();
    Ctrl().Flush();
    const UserData good = Ctrl().UserData;

    // The temporary file's name taken by a folder: opening it fails, even for root.
    const std::string blocker = AtomicFile::TempPath(JsonTools::FilePath("dragons.korvel"));
    fs::create_directory(blocker);
    engine::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        Ctrl().UpdateGold(10.0f);
        Ctrl().Flush();
    }
    ASSERT_EQ(log.Errors().size(), 3u);
    for (const std::string& line : log.Errors())
        EXPECT_EQ(line.rfind("the save file cannot be written: open " + blocker + ": ", 0), 0u) << line;
    EXPECT_EQ(FileRecord(), good);
    EXPECT_EQ(MirrorRecord(), Ctrl().UserData); // the mirror still holds the newest record

    // Without a Flush the failure reaches the log at the start of a following frame.
    log.Clear();
    Ctrl().UpdateGold(1.0f);
    for (int frame = 0; frame < 2000 && log.Errors().empty(); ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        world->Step();
    }
    EXPECT_EQ(log.Errors().size(), 1u);

    fs::remove(blocker);
    log.Clear();
    Ctrl().UpdateGold(1.0f);
    Ctrl().Flush();
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(FileRecord(), Ctrl().UserData);
}

TEST_F(SaveWriterTest, ABatchOfChangesReachesStorageAsOneSaveAtItsEnd) {
    Ctrl().UpdateUserLevel();
    Ctrl().Flush();
    const UserData before = Ctrl().UserData;
    const auto saves = Ctrl().SaveCount();
    {
        UserdataCtrl::SaveBatch purchase;
        Ctrl().UpdateGold(-2.0f);
        {
            UserdataCtrl::SaveBatch inner; // a nested batch ends without saving
            Ctrl().UpdateLeftLevel(0);
        }
        Ctrl().UpdateTutorialStep(2);
        Ctrl().Flush();
        EXPECT_EQ(Ctrl().SaveCount(), saves);
        EXPECT_EQ(FileRecord(), before) << "nothing of the batch is on storage before its end";
    }
    EXPECT_EQ(Ctrl().SaveCount(), saves + 1);
    Ctrl().Flush();
    EXPECT_EQ(FileRecord(), Ctrl().UserData);
    EXPECT_EQ(FileRecord().leftLevel, before.leftLevel + 1);

    { UserdataCtrl::SaveBatch idle; } // no change, no save
    EXPECT_EQ(Ctrl().SaveCount(), saves + 1);
}

TEST_F(SaveWriterTest, TheApplicationPauseWaitsForTheLastWrite) {
    Ctrl().UpdateUserLevel();
    Ctrl().Flush();
    WriterGate gate;
    Ctrl().UpdateGold(5.0f);
    gate.WaitUntilHeld();
    std::thread release([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        gate.Release();
    });
    engine::ApplicationEvents::Current().SetPaused(true); // a phone may stop the app right after
    std::string bytes, error, json;
    ASSERT_TRUE(AtomicFile::Read(JsonTools::FilePath("dragons.korvel"), bytes, error)) << error;
    release.join();
    UserData onDisk;
    ASSERT_TRUE(JsonTools::DecodeText(engine::Crypto::StripUtf8Bom(bytes), json, error)) << error;
    ASSERT_TRUE(UserData::FromJson(json, onDisk, error)) << error;
    EXPECT_EQ(onDisk, Ctrl().UserData);
}
