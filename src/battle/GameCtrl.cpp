/*
 * Links the message bus and the frame dispatcher to the board. A phase message is stored and
 * passed on once, while Runing is sent again on each frame, which makes the board's phase handler
 * the step of the battle as well.
 */
#include "battle/GameCtrl.h"

#include "battle/RegionCtrl.h"
#include "core/MessageCtrl.h"
#include "core/MonoUpdateManager.h"

void GameCtrl::Init() {
    // Drops the subscriptions of an earlier Init, which would otherwise step the battle twice per
    // frame.
    subscriptions_.Clear();
    subscriptions_ += MonoUpdateManager::RegisterUpdate(CallBack::Bind(this, &GameCtrl::OnUpdated));
    subscriptions_ += MessageCtrl::AddListen("OnHandleGameState",
                                             Delegate<GameState>::Bind(this, &GameCtrl::OnHandleGameState));
    subscriptions_ += MessageCtrl::AddListen(
        "OnHandleNetworkPanelState", Delegate<bool>::Bind(this, &GameCtrl::OnHandleNetworkPanelState));
}

GameCtrl::~GameCtrl() {
    GamePhase::Set(GameState::None);
}

void GameCtrl::OnHandleGameState(GameState state) {
    GamePhase::Set(state);
    RegionCtrl::Instance()->OnHandleGameState(state);
}

void GameCtrl::OnHandleNetworkPanelState(bool state) {
    networkPanelState = state;
}

void GameCtrl::OnUpdated() {
    if (GamePhase::Current() == GameState::Runing)
        RegionCtrl::Instance()->OnHandleGameState(GameState::Runing);
}

void GameCtrl::Dispose() {
    // Teardown reads; a board that was never made has nothing to dispose.
    if (RegionCtrl* region = RegionCtrl::Find()) region->Dispose();
}
