#pragma once
// Holds the current game phase, hands every change to the board, and drives a
// running battle once per frame through the frame dispatcher.

#include "battle/GamePhase.h"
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
    ~GameCtrl() override;

    /// The phase is the world's (GamePhase), so the board reads it without the state
    /// machine; it ends with the controller.
    GameState GameStating() const { return GamePhase::Current(); }
    void SetGameStating(GameState state) { GamePhase::Set(state); }
    bool NetworkPanelState() const { return networkPanelState; }

private:
    bool networkPanelState = false;
    engine::Subscriptions subscriptions_; // the bus and the dispatcher, ended with the controller
};
