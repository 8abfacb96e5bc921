#include "battle/GameCtrl.h"

#include "battle/RegionCtrl.h"
#include "core/MessageCtrl.h"
#include "core/MonoUpdateManager.h"

void GameCtrl::Init() {
    subscriptions_.Clear();
    subscriptions_ += MonoUpdateManager::RegisterUpdate(CallBack::Bind(this, &GameCtrl::OnUpdated));
    subscriptions_ += MessageCtrl::AddListen("OnHandleGameState",
                                             Delegate<GameState>::Bind(this, &GameCtrl::OnHandleGameState));
    subscriptions_ += MessageCtrl::AddListen(
        "OnHandleNetworkPanelState", Delegate<bool>::Bind(this, &GameCtrl::OnHandleNetworkPanelState));
}

void GameCtrl::OnHandleGameState(GameState state) {
    gameStating = state;
    RegionCtrl::Instance()->OnHandleGameState(state);
}

void GameCtrl::OnHandleNetworkPanelState(bool state) {
    networkPanelState = state;
}

void GameCtrl::OnUpdated() {
    if (gameStating == GameState::Runing) RegionCtrl::Instance()->OnHandleGameState(GameState::Runing);
}

void GameCtrl::Dispose() {
    RegionCtrl::Instance()->Dispose();
}
