#pragma once
// The battle board controller: owns the cells, both sides' units and the battle flow.
// The state machine (GameCtrl) hands it every game-state change; while a battle runs it
// is called once per frame, before the animation hooks report attack starts and hits.
//
// Ownership: enemyMonsterList, bossMonsterList and monsterDic own the units (shared);
// cells and targets refer to units of these lists. A unit whose object is destroyed is
// never handed out by the registry.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/GameState.h"
#include "battle/MonsterType.h"
#include "battle/RegionItem.h"
#include "core/Singleton.h"
#include "engine/GameObject.h"
#include "engine/ListenerList.h"
#include "player/MergeBoard.h"

class Monster;
class Timer;

/// One loaded backdrop under the scene container.
class RegionScene {
public:
    /// Empties the scene container and loads the scene record's template below it. A
    /// scene id without a record or template loads nothing (one error line).
    explicit RegionScene(int id);
    /// Destroys the loaded object and forgets it.
    void Dispose();

    int ID = -1;
    engine::GameObject* sceneObj() const { return sceneObj_.Get(); }
    engine::Transform* sceneTrans() const { return sceneTrans_.Get(); }

private:
    engine::Handle<engine::GameObject> sceneObj_;
    engine::Handle<engine::Transform> sceneTrans_;
};

class RegionCtrl : public Singleton<RegionCtrl> {
public:
    using MonsterPtr = std::shared_ptr<Monster>;
    using Monsters = std::vector<MonsterPtr>;

    ~RegionCtrl() override;
    void Init() override;
    void Dispose() override;

    // -- game-state dispatch -----------------------------------------------------------------
    /// Ready: GameReady; Runing: MoveTarget(Enemy) then MoveTarget(Boss); Over: hide the
    /// banner then GameOver; Start: show the banner then GameStart.
    void OnHandleGameState(GameState gameState);
    /// The two per-frame MoveTarget calls.
    void OnUpdated();
    void MoveLogic();

    // -- battle flow ---------------------------------------------------------------------------
    /// Clears both sides, resets the battle's gold, opens the main screen, builds both
    /// line-ups, refreshes the backdrop and starts the tip timer.
    void GameReady();
    /// Records health totals, gives every unit its nearest target, then broadcasts
    /// Runing.
    void GameStart();
    /// One movement step of one side.
    void MoveTarget(MonsterType side);
    /// Schedules the result screen two seconds later.
    void GameOver();
    /// Opens the result screen, tells it the winner, clears both sides and raises the
    /// level after a won campaign battle.
    void OpenCelebratePanel();
    /// Destroys every unit of the side and empties its list; the registry is kept.
    void ResetMonsterList(MonsterType side);
    void RegisterTipTimer();
    void OnHandleShowTip();

    // -- hits and totals (message handlers) ------------------------------------------------
    void OnHandleEnterAttack(int instanceId);
    void OnHandleAttack(int instanceId);
    /// State 0: broadcast "OnHandleBloodRefresh" (opposing, player); else store the
    /// totals in BossBlood and UserBlood.
    void RefreshBoold(int state);
    void OnHandleDropGoldValue(int gold, engine::Vector3 position);

    // -- units: registry, sides and target choice ---------------------------------------------
    /// The unit registered under the identity number, or null (also for a unit whose
    /// object has been destroyed).
    Monster* GetMonsterByInstanceId(int instanceId) const;
    /// The list a side means: Enemy -> enemyMonsterList, Boss -> bossMonsterList.
    Monsters& MonsterList(MonsterType side);
    /// Target choice for the side's units (the retarget callback of every unit): each
    /// attacker keeps or takes the nearest living opponent; when none is left the side
    /// has won and the game state becomes Over. Nothing once the state is Over.
    void RefreshMonsterTarget(MonsterType side);

    // -- merge board ---------------------------------------------------------------------------
    /// Builds the player's units from the saved board onto the cells.
    void InitEnemyArr();
    /// Places `count` new units of the id on the lowest free cells, then saves.
    void AppendMonster(int count, int id);
    /// The cells' callback.
    void OnHandleEnterState(int index, ItemEventType eventType);
    /// SetSelectState(index) on every cell; -1 deselects all.
    void OnHandleItemIndex(int index);
    /// Resolves a drop from dragIndex onto dropIndex (through the target cell's
    /// OnHandleDropItem, which hands it to ResolveDrop). A drop onto the recycle target
    /// (dropIndex RecycleIndex) asks for a confirmation instead: "OnHandleRecycleMonster"
    /// with the cell, while the board is stuck.
    void DropItem();
    /// What a drop of the unit of cell `from` onto cell `to` does (MergeBoard::Outcome): a
    /// move, a swap (with the top-level tip) or a merge with its sound, effect, record
    /// and new-unit panel. The board is saved by the caller.
    void ResolveDrop(int from, int to);
    /// Whether the board is a dead end (MergeBoard::IsStuck). Only then is a unit offered
    /// for recycling.
    bool IsBoardStuck() const;
    /// Whether the unit of the cell may be recycled: Ready, a stuck board, a unit there.
    bool CanRecycle(int index) const;
    /// Removes the unit of the cell and saves the board; false (and nothing changes)
    /// when CanRecycle says no.
    bool RecycleMonster(int index);
    /// Rebuilds the player's unit list in cell order and saves the board.
    void RefreshEnemyMonsterList();
    /// Raises DragonLv (ids 1..50) or WarriorLv (51..100) to the id.
    void RefreshMaxLV(int id);
    /// After a record-setting merge: half a second later the unit panel opens and is
    /// told the new unit ("OnHandleMonster").
    void ShowNewMonsterLater(int monsterId);

    // -- levels, opponents and scenes -----------------------------------------------------------
    /// Reads the spawn points, then RefreshBoss.
    void InitBossArr();
    /// Builds the opposing line-up of the level (or of a random match record).
    void RefreshBoss();
    /// Shows the backdrop of the chosen scene (scene 2 in a match) and applies the bonus.
    void RefreshScene();
    /// RefreshProperty on every player unit.
    void RefreshSceneProperty();

    /// The unit ids the cells hold now (-1 for a free, missing or destroyed cell).
    MergeBoard board() const;

    // -- properties ------------------------------------------------------------------------------
    int DragonLv() const { return dragonLv_; }
    int WarriorLv() const { return warriorLv_; }
    int DropGold() const { return dropGold_; }
    void SetDropGold(int value) { dropGold_ = value; }
    int BossBlood() const { return bossBlood_; }
    int UserBlood() const { return userBlood_; }
    int SceneId() const { return sceneId_; }
    RegionScene* curScene() const { return curScene_.get(); }
    const std::shared_ptr<Timer>& celebrateTimer() const { return celebrateTimer_; }
    const std::shared_ptr<Timer>& tipTimer() const { return tipTimer_; }
    engine::Transform* monsterTrans() const { return monsterTrans_.Get(); }
    engine::Transform* bossTrans() const { return bossTrans_.Get(); }

    // -- fields ------------------------------------------------------------------------------
    /// The drop index of the main screen's recycle target (cells are 0 and up).
    static constexpr int RecycleIndex = -2;
    /// The cells, in the child order of the board root (null where a child has no cell,
    /// or once a cell is destroyed).
    std::vector<CellHandle> platfromArr;
    int line = 5;
    int row = 3;
    int dragIndex = -1;
    int dropIndex = -1;
    /// The player's units (side Enemy), in cell order, and the opposing units.
    Monsters enemyMonsterList;
    Monsters bossMonsterList;
    /// Every unit created since the last battle preparation, both sides, by InstanceID.
    std::map<int, MonsterPtr> monsterDic;
    /// The spawn points of the opposing side (null once a point is destroyed).
    std::vector<engine::Handle<engine::Transform>> bossArr;
    float speed = 4.0f;
    float rotateSpeed = 50.0f;
    /// The side that won the last battle.
    MonsterType winMonster = MonsterType::Enemy;
    /// True while a player-versus-player match is prepared or fought.
    bool PVPState = false;

private:
    /// Looks up the board root and the spawn root.
    void OnAwaken();
    /// The banner switch; reaches the advertising facade when one is in the scene.
    static void ShowBanner(bool state);
    MonsterPtr CreateMonster(engine::Vector3 pos, int id, MonsterType side, const std::string& name);
    void CelebrateStep();

    engine::Handle<engine::Transform> monsterTrans_;
    engine::Handle<engine::Transform> bossTrans_;
    int dragonLv_ = 1;
    int warriorLv_ = 51;
    int dropGold_ = 0;
    int bossBlood_ = 0;
    int userBlood_ = 0;
    int sceneId_ = -1;
    std::unique_ptr<RegionScene> curScene_;
    std::shared_ptr<Timer> celebrateTimer_;
    std::shared_ptr<Timer> tipTimer_;
    std::shared_ptr<Timer> monsterPanelTimer_;
    int pendingMonster_ = -1;       // a new unit whose panel waits for the end of a battle
    engine::Subscriptions listens_; // the bus messages, ended with the controller
};
