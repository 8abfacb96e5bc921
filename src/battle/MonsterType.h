#pragma once
// The side a unit fights on, and the states a unit passes through.

enum class MonsterType : int {
    Enemy = 0, ///< the player's side
    Boss = 1,  ///< the opposing side
};

enum class MonsterState : int {
    None = 0,
    Idle = 1,
    Run = 2,
    Attack = 3,
    Injured = 4,
    Die = 5,
    Victory = 6,
    Failed = 7,
};
