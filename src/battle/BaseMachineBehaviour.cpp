/*
 * Runs the reset hook and then the enter hook on the animated object.
 */
#include "battle/BaseMachineBehaviour.h"

#include "engine/Debug.h"

using namespace engine;

void BaseMachineBehaviour::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    activeAnimator = &animator;
    OnMachineResetState(animator.gameObject());
    // Read through the handle again, because the reset hook may have destroyed the animator.
    if (Animator* a = activeAnimator.Get()) OnMachineStateEnter(a->gameObject());
}

void BaseMachineBehaviour::OnStateExit(Animator&, const AnimatorStateInfo& stateInfo, int) {
    Debug::LogError("the animation is exist" + stateInfo.ToString());
}
