#pragma once
// The battle board controller: owns the cells, both sides' units and the battle flow.
// The state machine (GameCtrl) hands it every game-state change.

#include <map>
#include <memory>
#include <vector>

#include "battle/GameState.h"
#include "battle/MonsterType.h"
#include "core/Singleton.h"

class Monster;

class RegionCtrl : public Singleton<RegionCtrl> {
public:
    void Init() override;
    void Dispose() override;

    // -- game-state dispatch -----------------------------------------------------------------
    /// Ready: GameReady; Runing: MoveTarget(Enemy) then MoveTarget(Boss); Over: hide the
    /// banner then GameOver; Start: show the banner then GameStart.
    void OnHandleGameState(GameState gameState);

    // -- board operations --------------------------------------------------------------------
    /// Clears both sides, resets the battle's gold, opens the main screen, builds both
    /// line-ups, refreshes the backdrop and starts the tip timer.
    void GameReady();
    /// Records health totals, gives every unit its nearest target, then broadcasts
    /// Runing.
    void GameStart();
    /// One movement step of one side.
    void MoveTarget(MonsterType side);
    /// Schedules the result screen.
    void GameOver();

    // -- units: registry, sides and target choice ---------------------------------------------
    /// Every unit created since the last battle preparation, both sides, by InstanceID.
    std::map<int, std::shared_ptr<Monster>> monsterDic;
    /// The player's units (side Enemy) and the opposing units (side Boss).
    std::vector<std::shared_ptr<Monster>> enemyMonsterList;
    std::vector<std::shared_ptr<Monster>> bossMonsterList;
    /// The side that won the last battle.
    MonsterType winMonster = MonsterType::Enemy;

    /// The unit registered under the identity number, or null.
    Monster* GetMonsterByInstanceId(int instanceId) const;
    /// The list a side means: Enemy -> enemyMonsterList, Boss -> bossMonsterList.
    std::vector<std::shared_ptr<Monster>>& MonsterList(MonsterType side);
    /// Target choice for the side's units (the retarget callback of every unit): each
    /// attacker keeps or takes the nearest living opponent; when none is left the side
    /// has won and the game state becomes Over. Nothing once the state is Over.
    void RefreshMonsterTarget(MonsterType side);

private:
    /// The banner switch; reaches the advertising facade when one is in the scene.
    static void ShowBanner(bool state);
};
