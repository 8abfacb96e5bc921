#pragma once
// States of the single animated character that AnimatorManager can drive.

enum class PlayerAnimationState : int {
    None = 0,
    Idel = 1,
    Jump = 2,
    Fly = 3,
    Fly_Rotate = 4,
};
