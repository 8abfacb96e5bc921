/*
 * Turns the progress of the attack clip into two broadcasts that carry the unit's instance id.
 * Entering stores the id and clears exitState; the update that sees the clip finished sets the
 * flag, reports the hit and plays the state again from its start. That replay leads back to
 * entering, which arms the next hit.
 */
#include "battle/AttackMachineBehaviour.h"

#include "battle/CustomMachineBehaviour.h"
#include "core/MessageCtrl.h"
#include "engine/GameObject.h"

using namespace engine;

void AttackMachineBehaviour::OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo,
                                          int layerIndex) {
    monsterInstanceId = animator.gameObject()->GetInstanceID();
    MessageCtrl::BroadMessage("OnHandleEnterAttack", monsterInstanceId);
    StateMachineBehaviour::OnStateEnter(animator, stateInfo, layerIndex);
    exitState = false;
}

void AttackMachineBehaviour::OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo,
                                           int layerIndex) {
    StateMachineBehaviour::OnStateUpdate(animator, stateInfo, layerIndex);
    // A normalizedTime of 1 is one full pass of the clip. The time can stay at or above 1 for
    // several updates, so the flag keeps a single pass from reporting twice.
    if (stateInfo.normalizedTime >= 1.0f && !exitState) {
        exitState = true;
        MessageCtrl::BroadMessage("OnHandleAttack", monsterInstanceId);
        animator.Play("Attack", 0, 0);
    }
}

void AttackMachineBehaviour::OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo,
                                         int layerIndex) {
    StateMachineBehaviour::OnStateExit(animator, stateInfo, layerIndex);
    exitState = true;
}

void AttackMachineBehaviour::OnStateMove(Animator& animator, const AnimatorStateInfo& stateInfo,
                                         int layerIndex) {
    StateMachineBehaviour::OnStateMove(animator, stateInfo, layerIndex);
}

void RegisterBattleBehaviours() {
    // The registry belongs to the current world; registering again replaces.
    StateMachineBehaviourRegistry::Register<AttackMachineBehaviour>();
    StateMachineBehaviourRegistry::Register<CustomMachineBehaviour>();
}
