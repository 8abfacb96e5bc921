/*
 * Keeps the player's record in memory and turns its changes into saves of the whole record. The
 * Update methods alter the record and call WriteData, which hands it to the writer or, while a
 * SaveBatch stands, only notes that a save is due. The first save starts the writer and ties it to
 * the world current at that moment, whose frame hook logs the failures the writer collected. Flush
 * waits for storage and then logs; a pause and the end of that world both go through it.
 */
#include "player/UserdataCtrl.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include "core/AppPath.h"
#include "core/ConstValue.h"
#include "engine/Application.h"
#include "engine/ApplicationEvents.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/World.h"
#include "player/JsonTools.h"

namespace {

/// min(value + 1, cap), without the overflow of value + 1 at the top of int.
int RaiseTo(int value, int cap) {
    // A value already above the cap comes down to it: with a cap of 230, 229 and 400 both give
    // 230.
    return value < cap ? value + 1 : cap;
}

/// Ends with the world that saw the first save: the last save reaches storage, and its
/// failure that world's log, while the world still stands (the manager itself may
/// outlive it).
struct FlushAtWorldEnd : engine::WorldService {
    // Not owned. The manager's destructor clears it when the manager goes first, so the world's
    // end does not call into a destroyed object.
    UserdataCtrl* ctrl = nullptr;
    ~FlushAtWorldEnd() override {
        if (ctrl) ctrl->Flush();
    }
};

} // namespace

void UserdataCtrl::Init() {
    // The leading :: picks the class, because inside the manager the plain name means the member.
    UserData = JsonTools::ReadJson<::UserData>(fileName);
    // Corrections stay in memory here; they reach storage with the next save.
    const std::vector<std::string> changes = UserData.ClampToGame();
    if (changes.empty()) return;
    std::string line = "the save holds values the game cannot write, corrected:";
    for (std::size_t i = 0; i < changes.size(); ++i)
        line += (i ? ", " : " ") + changes[i];
    engine::Debug::LogError(line);
}

UserdataCtrl::~UserdataCtrl() {
    if (!writer_) return;
    writer_->Flush();
    // hookWorld_ is only compared by address, since the world behind it may be gone. It stays null
    // when the writer started without a world, and failures then go to stderr.
    const bool worldStands = engine::World::HasCurrent() && &engine::World::Current() == hookWorld_;
    if (worldStands) {
        hookToken_.Reset();
        pumpToken_.Reset();
        if (auto* end = engine::World::Current().FindService<FlushAtWorldEnd>(); end && end->ctrl == this)
            end->ctrl = nullptr;
        ReportSaveErrors();
    } else {
        // The world (and its log) is gone: the failure still reaches the console.
        for (const std::string& error : writer_->TakeErrors())
            std::fprintf(stderr, "%s\n", error.c_str());
    }
    writer_.reset();
}

void UserdataCtrl::WriteData() {
    if (batchDepth_ > 0) {
        batchChanged_ = true;
        return;
    }
    ++saveCount_;
    Writer().Submit(TargetFor(fileName, beforeReplace_), UserData);
    ReportSaveErrors();
}

// Goes past WriteData, so an open SaveBatch does not hold it back and saveCount_ does not count
// it.
void UserdataCtrl::WriteJsonNow(const std::string& jsonName, const std::string& json) {
    Writer().SubmitJson(TargetFor(jsonName, beforeReplace_), json);
    Flush();
}

SaveWriter& UserdataCtrl::Writer() {
    if (writer_) return *writer_;
    // Set before the hooks are added, because the pump hook uses writer_ without a null check.
    writer_ = std::make_unique<SaveWriter>();
    if (engine::World::HasCurrent()) {
        hookWorld_ = &engine::World::Current();
        hookToken_ = hookWorld_->AddPhaseHook(engine::FramePhase::Input, [this] { ReportSaveErrors(); });
        // A writer without a thread writes the frame's newest record as the frame ends.
        if (!SaveWriter::Threaded())
            pumpToken_ = hookWorld_->AddPhaseHook(engine::FramePhase::Render, [this] { writer_->Pump(); });
        hookWorld_->GetService<FlushAtWorldEnd>().ctrl = this;
        pauseFlush_ = engine::ApplicationEvents::Current().onPause.AddListener([this](bool paused) {
            if (paused) Flush();
        });
    }
    return *writer_;
}

SaveWriter::Target UserdataCtrl::TargetFor(const std::string& jsonName, std::function<void()> beforeReplace) {
    // The store binds itself to the data folder on first use; the writer's own
    // connection opens the same database.
    if (!engine::PlayerPrefs::IsOpen()) (void)engine::PlayerPrefs::HasKey(jsonName);
    // A store still closed after the lookup above falls back to the application's data folder.
    const std::string& prefsFolder = engine::PlayerPrefs::IsOpen()
                                         ? engine::PlayerPrefs::Folder()
                                         : engine::Application::persistentDataPath();
    // A store that fell back to memory keeps no mirror the writer could reach.
    return SaveWriter::Target{
        AppPath::JsonPath(),
        JsonTools::FilePath(jsonName),
        engine::PlayerPrefs::IsOpen() && !engine::PlayerPrefs::IsPersistent()
            ? std::string()
            : prefsFolder + "/" + std::string(engine::PlayerPrefs::FileName),
        jsonName,
        ConstValue::StrKey(),
        ConstValue::StrIV(),
        JsonTools::IsDurableFlush(),
        std::move(beforeReplace),
    };
}

UserdataCtrl::SaveBatch::SaveBatch() : ctrl_(UserdataCtrl::Instance()) {
    ++ctrl_->batchDepth_;
}

UserdataCtrl::SaveBatch::~SaveBatch() {
    // The depth drops first, so the WriteData below is not held back again. An inner batch stops
    // at the first test and leaves batchChanged_ set for the outer one: two nested batches with
    // three changes go from depth 2 to 1 to 0 and save once.
    if (--ctrl_->batchDepth_ > 0 || !std::exchange(ctrl_->batchChanged_, false)) return;
    ctrl_->WriteData();
}

void UserdataCtrl::Flush() {
    if (!writer_) return;
    // The wait comes before the report, so failures of the saves just finished are logged by this
    // same call.
    writer_->Flush();
    ReportSaveErrors();
}

void UserdataCtrl::ReportSaveErrors() {
    if (!writer_) return;
    for (const std::string& error : writer_->TakeErrors())
        engine::Debug::LogError(error);
}

void UserdataCtrl::UpdateGold(float cost) {
    UserData.goldNum += cost;
    WriteData();
}

void UserdataCtrl::UpdateLeftLevel(int lv) {
    UserData.leftLevel = lv == 0 ? RaiseTo(UserData.leftLevel, ConstValue::MaxGoldValue) : lv;
    WriteData();
}

void UserdataCtrl::UpdateRightLevel(int lv) {
    UserData.rightLevel = lv == 0 ? RaiseTo(UserData.rightLevel, ConstValue::MaxGoldValue) : lv;
    WriteData();
}

void UserdataCtrl::UpdateUserLevel() {
    UserData.level = RaiseTo(UserData.level, ConstValue::MaxLevelValue);
    WriteData();
}

void UserdataCtrl::UpdateMonsterArr(std::vector<int> arr) {
    UserData.monsterArr = std::move(arr);
    // Recomputed before the save, so the stored combat value matches the stored board.
    UserData.UpdateCombat();
    WriteData();
}

void UserdataCtrl::UpdateGameCount() {
    // At the top of int the count stays put instead of overflowing.
    UserData.gameCount = RaiseTo(UserData.gameCount, std::numeric_limits<int>::max());
    WriteData();
}

void UserdataCtrl::UpdateTutorialStep(int step) {
    UserData.tutorialStep = step;
    WriteData();
}

bool UserdataCtrl::AdvanceTutorial(TutorialEvent event) {
    const std::optional<::TutorialStep> next = Tutorial::Next(UserData.tutorialStep, event);
    if (!next) return false;
    // The event BattleStarted at step 3 stores 5 directly, passing over step 4.
    UpdateTutorialStep(static_cast<int>(*next));
    return true;
}

void UserdataCtrl::UpdateSceneId(int id) {
    UserData.sceneId = id;
    WriteData();
}

void UserdataCtrl::AddScene(int sceneId) {
    UserData.AddScene(sceneId);
    WriteData();
}

void UserdataCtrl::UpdateMusicState(int state) {
    UserData.musicState = state;
    WriteData();
}

void UserdataCtrl::UpdateSoundState(int state) {
    UserData.soundState = state;
    WriteData();
}

void UserdataCtrl::UpdateVibState(int state) {
    UserData.vibState = state;
    WriteData();
}

bool UserdataCtrl::UpdateAttackMaxLv(int lv) {
    // Compared before the field is overwritten, as the result is also the return value. An equal
    // level is no record: 3 against a stored 3 returns false.
    const bool changed = lv > UserData.attackMaxLv;
    if (changed) UserData.attackMaxLv = lv;
    WriteData();
    return changed;
}

bool UserdataCtrl::UpdateLongMaxLv(int lv) {
    const bool changed = lv > UserData.longMaxLv;
    if (changed) UserData.longMaxLv = lv;
    WriteData();
    return changed;
}

void UserdataCtrl::UpdateRateState(int state) {
    UserData.rateState = state;
    WriteData();
}

void UserdataCtrl::UpdateRateTimestamp() {
    UserData.rateTimestamp = ::UserData::ToTimestamp();
    WriteData();
}

bool UserdataCtrl::IsRate() const {
    // A count of 0 also divides by 3, and a timestamp of 0 reads as the first day of 1970, so a
    // new player's record passes all three tests.
    return ::UserData::IsNewDay(UserData.rateTimestamp) && UserData.gameCount % 3 == 0 &&
           UserData.rateState != 1;
}
