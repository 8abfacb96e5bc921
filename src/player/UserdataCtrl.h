#pragma once
// Owner of the player's record for the whole run: loads it on first use, answers
// reads, and offers one operation per kind of change; every change saves the whole
// record. The change hands a copy of the record to the manager's writer thread
// (SaveWriter), which enciphers it and puts it on storage, so saving costs a frame
// neither cipher nor disk time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/ListenerList.h"
#include "player/MergeBoard.h"
#include "player/SaveWriter.h"
#include "player/Tutorial.h"
#include "player/UserData.h"

namespace engine {
class World;
}

class UserdataCtrl : public Singleton<UserdataCtrl> {
public:
    /// The save file's name and its preference key.
    std::string fileName = "dragons.korvel";
    /// The player's record. A few callers change fields directly and then WriteData.
    ::UserData UserData;

    // ---- lifecycle ----

    /// Loads the record (a first launch creates and saves the default one).
    void Init() override;
    void Dispose() override {}
    /// Waits for the last save to reach storage before the manager goes.
    ~UserdataCtrl() override;

    /// Saves the whole record to the file and the preference store through the
    /// writer thread; a failure writes one error line on the main thread (at the
    /// next frame, save or Flush).
    void WriteData();
    /// Saves a record already converted to JSON under jsonName through the same
    /// writer, and waits until it is on storage (the first launch's record, a recovered
    /// record put back in place); a failure writes one error line before it returns.
    void WriteJsonNow(const std::string& jsonName, const std::string& json);
    /// A stop inside every later file replacement, after the new bytes are flushed and
    /// before they replace the file (tests only; empty: none).
    void SetBeforeReplace(std::function<void()> hook) { beforeReplace_ = std::move(hook); }
    /// Where the save under jsonName goes, read on the main thread: the save folder and
    /// file, the preference database that mirrors it (none for a store kept in memory)
    /// and the cipher settings.
    static SaveWriter::Target TargetFor(const std::string& jsonName,
                                        std::function<void()> beforeReplace = {});

    /// Blocks until every save so far is on storage and its failures are logged. The
    /// game's end and the application's pause (a phone may stop the app there) call it.
    void Flush();

    /// Makes the changes of one action a single save: while one stands, changes save
    /// nothing, and the last one to end saves the record once if anything changed. A
    /// purchase holds one, so no stop can keep the price paid without the unit placed.
    class SaveBatch {
    public:
        SaveBatch();
        ~SaveBatch();
        SaveBatch(const SaveBatch&) = delete;
        SaveBatch& operator=(const SaveBatch&) = delete;

    private:
        UserdataCtrl* ctrl_;
    };

    /// Number of saves handed to the writer so far (a batch counts once).
    std::uint64_t SaveCount() const { return saveCount_; }

    // ---- reads ----

    const std::vector<int>& MonsterArr() const { return UserData.monsterArr; }
    int Level() const { return UserData.level; }
    float GoldCost() const { return UserData.goldNum; }
    int RightLevel() const { return UserData.rightLevel; }
    int LeftLevel() const { return UserData.leftLevel; }
    int GameCount() const { return UserData.gameCount; }
    int MusicState() const { return UserData.musicState; }
    int VibState() const { return UserData.vibState; }
    int SoundState() const { return UserData.soundState; }
    int SceneId() const { return UserData.sceneId; }
    int CombatValue() const { return UserData.combatValue; }
    int TutorialStep() const { return UserData.tutorialStep; }
    /// The saved board for `cells` cells (see MergeBoard::FromSaved).
    MergeBoard SavedBoard(int cells) const { return MergeBoard::FromSaved(UserData.monsterArr, cells); }

    // ---- changes (each saves, changed or not) ----

    /// Adds cost to the gold (purchases pass a negative price).
    void UpdateGold(float cost);
    /// 0 raises the dragon purchase level by one up to MaxGoldValue; any other value
    /// is stored as given.
    void UpdateLeftLevel(int lv);
    /// The same for the warrior purchase level.
    void UpdateRightLevel(int lv);
    /// Raises the campaign level by one, up to MaxLevelValue.
    void UpdateUserLevel();
    /// Stores the new board and recomputes the combat value.
    void UpdateMonsterArr(std::vector<int> arr);
    void UpdateGameCount();
    void UpdateTutorialStep(int step);
    /// Moves the tutorial on when it waits for the event (and saves); false, with no
    /// save, when the event does not move it.
    bool AdvanceTutorial(TutorialEvent event);
    void UpdateSceneId(int id);
    /// Unlocks a scene (kept once).
    void AddScene(int sceneId);
    void UpdateMusicState(int state);
    void UpdateSoundState(int state);
    void UpdateVibState(int state);
    /// Records a new highest dragon; true if lv beat the old one.
    bool UpdateAttackMaxLv(int lv);
    /// Records a new highest warrior; true if lv beat the old one.
    bool UpdateLongMaxLv(int lv);
    void UpdateRateState(int state);
    /// Stamps the rating prompt with the current ToTimestamp.
    void UpdateRateTimestamp();

    // ---- queries (no save) ----

    bool IsExistScene(int sceneId) const { return UserData.IsExistScene(sceneId); }
    /// Whether the rating prompt is due: a new day since the last prompt, a game
    /// count divisible by 3, and no rating given yet.
    bool IsRate() const;

private:
    /// Logs the failures the writer reported since the last call.
    void ReportSaveErrors();
    /// The writer, started (with its frame and pause hooks) by the first save.
    SaveWriter& Writer();

    std::unique_ptr<SaveWriter> writer_; // started by the first save
    int batchDepth_ = 0;                 // open SaveBatch scopes
    bool batchChanged_ = false;          // a change was held back by a batch
    std::uint64_t saveCount_ = 0;
    engine::Subscription pauseFlush_;
    engine::World* hookWorld_ = nullptr; // the world whose frames report save failures
    engine::Subscription hookToken_;
    engine::Subscription pumpToken_;      // writes between frames where the writer has no thread
    std::function<void()> beforeReplace_; // copied into every save's target
};
