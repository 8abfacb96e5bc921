#pragma once
// The phases of the game on one board.

enum class GameState : int {
    None = 0,   ///< before the first game
    Ready = 1,  ///< preparation: drag, swap, merge
    Runing = 2, ///< battle in progress
    Pause = 3,  ///< defined, never entered
    Over = 4,   ///< battle ended, result screen on its way
    Start = 5,  ///< transient: replaced by Runing within the same call
};
