#pragma once
// The current game phase of the world: set by the state machine (GameCtrl), read by
// the board and its cells, which so need nothing else of the state machine.

#include "battle/GameState.h"

struct GamePhase {
    /// None until the first change.
    static GameState Current();
    static void Set(GameState state);
};
