/*
 * Logs the entering object's name, or empty text for null.
 */
#include "battle/CustomMachineBehaviour.h"

#include "engine/Debug.h"

void CustomMachineBehaviour::OnMachineStateEnter(engine::GameObject* obj) {
    engine::Debug::LogError(obj ? obj->name() : std::string());
}
