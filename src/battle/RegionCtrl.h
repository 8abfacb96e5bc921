#pragma once
// The battle board controller: owns the cells, both sides' units and the battle flow.
// The state machine (GameCtrl) hands it every game-state change.

#include "battle/GameState.h"
#include "battle/MonsterType.h"
#include "core/Singleton.h"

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

private:
    /// The banner switch; reaches the advertising facade when one is in the scene.
    static void ShowBanner(bool state);
};
