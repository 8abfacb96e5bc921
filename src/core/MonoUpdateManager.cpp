/*
 * Relays the engine's three frame steps to three callback lists kept per world. The public calls
 * choose a list by member pointer and share Register, Remove and Run. Registering creates the
 * dispatcher and the lists on demand, while removing, counting and running go through FindLists
 * and do nothing when the world has no lists.
 */
#include "core/MonoUpdateManager.h"

#include "engine/Debug.h"

MonoUpdateManager::Lists* MonoUpdateManager::FindLists() {
    return engine::FindWorldLocal<Lists>();
}

engine::Connection MonoUpdateManager::Register(List Lists::*list, const CallBack& callBack) {
    // Called for its effect as well as its result: it creates the dispatcher component if needed,
    // and without that component nothing would run the list.
    if (!Instance()) {
        engine::Debug::LogError("the instance is null");
        return {};
    }
    return (engine::WorldLocal<Lists>().*list).Add(callBack);
}

void MonoUpdateManager::Remove(List Lists::*list, const CallBack& callBack) {
    // Works on the list alone and never touches Instance, so an owner unregistering during
    // teardown does not bring the dispatcher back.
    if (Lists* lists = FindLists())
        (lists->*list).RemoveLast([&callBack](const CallBack& cb) { return cb == callBack; });
}

void MonoUpdateManager::Run(List Lists::*list) {
    if (Lists* lists = FindLists()) (lists->*list).Invoke();
}

engine::Connection MonoUpdateManager::RegisterUpdate(const CallBack& cb) {
    return Register(&Lists::update, cb);
}
engine::Connection MonoUpdateManager::RegisterFixedUpdate(const CallBack& cb) {
    return Register(&Lists::fixedUpdate, cb);
}
engine::Connection MonoUpdateManager::RegisterLateUpdate(const CallBack& cb) {
    return Register(&Lists::lateUpdate, cb);
}
void MonoUpdateManager::RemoveUpdate(const CallBack& cb) {
    Remove(&Lists::update, cb);
}
void MonoUpdateManager::RemoveFixedUpdate(const CallBack& cb) {
    Remove(&Lists::fixedUpdate, cb);
}
void MonoUpdateManager::RemoveLateUpdate(const CallBack& cb) {
    Remove(&Lists::lateUpdate, cb);
}
size_t MonoUpdateManager::UpdateCount() {
    Lists* lists = FindLists();
    return lists ? lists->update.size() : 0;
}

void MonoUpdateManager::Update() {
    Run(&Lists::update);
}
void MonoUpdateManager::FixedUpdate() {
    Run(&Lists::fixedUpdate);
}
void MonoUpdateManager::LateUpdate() {
    Run(&Lists::lateUpdate);
}

void MonoUpdateManager::OnDestroy() {
    // Only the dispatcher that the lists belong to empties them.
    if (Existing() != this && Existing()) return;
    if (Lists* lists = FindLists()) {
        // The lists belong to the world, not to this component, so they would outlive it; clearing
        // them keeps old callbacks from reaching a later dispatcher.
        lists->update.Clear();
        lists->fixedUpdate.Clear();
        lists->lateUpdate.Clear();
    }
}
