#pragma once
// The states a unit passes through (declared with the sides in MonsterType.h), and the
// value each writes to the animator's integer parameter "State".

#include "battle/MonsterType.h"

/// The animator "State" value of a unit state; -1 for the states that write nothing
/// (None, Injured, Failed).
constexpr int AnimatorStateValue(MonsterState state) {
    switch (state) {
    case MonsterState::Idle:
        return 5;
    case MonsterState::Run:
        return 1;
    case MonsterState::Attack:
        return 2;
    case MonsterState::Die:
        return 3;
    case MonsterState::Victory:
        return 4;
    default:
        return -1;
    }
}
