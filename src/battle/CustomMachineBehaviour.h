#pragma once
// A state hook that reports the object entering its state as an error line; the other
// machine operations do nothing.

#include "battle/BaseMachineBehaviour.h"

class CustomMachineBehaviour
    : public engine::StateMachineBehaviourOf<CustomMachineBehaviour, BaseMachineBehaviour> {
public:
    static constexpr const char* kTypeName = "CustomMachineBehaviour";
    void OnMachineStateEnter(engine::GameObject* obj) override;
    void OnMachineStateUpdate(engine::GameObject*) override {}
    void OnMachineStateExit(engine::GameObject*) override {}
    void OnMachineResetState(engine::GameObject*) override {}
};
