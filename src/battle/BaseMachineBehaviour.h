#pragma once
// A generic base for animation-state hooks that work on the animated object: entering
// the state resets and then enters on the object; leaving it is reported as an error.

#include "engine/Animator.h"
#include "engine/GameObject.h"

class BaseMachineBehaviour : public engine::StateMachineBehaviour {
public:
    /// The animator that last entered the state.
    engine::Handle<engine::Animator> activeAnimator;

    virtual void OnMachineStateEnter(engine::GameObject* obj) = 0;
    virtual void OnMachineStateUpdate(engine::GameObject* obj) = 0;
    virtual void OnMachineStateExit(engine::GameObject* obj) = 0;
    virtual void OnMachineResetState(engine::GameObject* obj) = 0;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                      int layerIndex) override;
    void OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&, int) override {}
    /// Writes "the animation is exist" followed by the state information's text form.
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                     int layerIndex) override;
    void OnStateMove(engine::Animator&, const engine::AnimatorStateInfo&, int) override {}
    void OnStateIK(engine::Animator&, const engine::AnimatorStateInfo&, int) override {}
};
