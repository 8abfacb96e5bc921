#pragma once
// Holds the current game phase, hands every change to the board, and drives a
// running battle once per frame through the frame dispatcher.

#include "battle/GameState.h"
#include "core/Singleton.h"
#include "engine/ListenerList.h"

class GameCtrl : public Singleton<GameCtrl> {
public:
    void Init() override;
    /// Stores the state first, then lets the board react.
    void OnHandleGameState(GameState state);
    void OnHandleNetworkPanelState(bool state);
    /// Per frame: one movement step while a battle runs.
    void OnUpdated();
    void Dispose() override;

    GameState GameStating() const { return gameStating; }
    void SetGameStating(GameState state) { gameStating = state; }
    bool NetworkPanelState() const { return networkPanelState; }

private:
    GameState gameStating = GameState::None;
    bool networkPanelState = false;
    engine::Subscriptions subscriptions_; // the bus and the dispatcher, ended with the controller
};
