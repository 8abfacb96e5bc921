#pragma once
// The hook on a unit's "Attack" state that turns the clip's progress into the attack
// messages: "OnHandleEnterAttack" when a cycle begins and "OnHandleAttack" when it
// ends, each with the unit's identity; at the end of a cycle the state is restarted,
// so every cycle reports one start and one hit. A unit that leaves the state in
// mid-cycle reports no hit for it.

#include "engine/Animator.h"

class AttackMachineBehaviour : public engine::StateMachineBehaviourOf<AttackMachineBehaviour> {
public:
    static constexpr const char* kTypeName = "AttackMachineBehaviour";

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                      int layerIndex) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                       int layerIndex) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                     int layerIndex) override;
    void OnStateMove(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                     int layerIndex) override;

    /// Identity of the object carrying the animator (the unit's root object).
    int monsterInstanceId = 0;
    /// True once this cycle reported its hit, or after the state was left.
    bool exitState = false;
};

/// Registers the battle's state hook types with the current world's animator registry
/// (the cells' component type is RegisterBattleComponents').
void RegisterBattleBehaviours();
