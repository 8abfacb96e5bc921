#include "core/MonoUpdateManager.h"

#include "engine/Debug.h"

namespace {
bool g_resetRegistered = false;
}

void MonoUpdateManager::ResetLists() {
    updateAction.reset();
    fixedUpdateAction.reset();
    lateUpdateAction.reset();
}

void MonoUpdateManager::Register(List& list, const CallBack& callBack) {
    if (!g_resetRegistered) {
        g_resetRegistered = true;
        engine::StaticReset::Add(&MonoUpdateManager::ResetLists);
    }
    if (!Instance()) {
        engine::Debug::LogError("the instance is null");
        return;
    }
    auto next = list ? std::make_shared<std::vector<CallBack>>(*list) : std::make_shared<std::vector<CallBack>>();
    next->push_back(callBack);
    list = std::move(next);
}

void MonoUpdateManager::Remove(List& list, const CallBack& callBack) {
    if (!list) return;
    for (size_t i = list->size(); i-- > 0;) {
        if ((*list)[i] == callBack) {
            auto next = std::make_shared<std::vector<CallBack>>(*list);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            list = std::move(next);
            return;
        }
    }
}

void MonoUpdateManager::Run(const List& list) {
    List held = list; // the list as it stood when the step began
    if (!held) return;
    for (const CallBack& cb : *held) cb();
}

void MonoUpdateManager::RegisterUpdate(const CallBack& cb) { Register(updateAction, cb); }
void MonoUpdateManager::RegisterFixedUpdate(const CallBack& cb) { Register(fixedUpdateAction, cb); }
void MonoUpdateManager::RegisterLateUpdate(const CallBack& cb) { Register(lateUpdateAction, cb); }
void MonoUpdateManager::RemoveUpdate(const CallBack& cb) { Remove(updateAction, cb); }
void MonoUpdateManager::RemoveFixedUpdate(const CallBack& cb) { Remove(fixedUpdateAction, cb); }
void MonoUpdateManager::RemoveLateUpdate(const CallBack& cb) { Remove(lateUpdateAction, cb); }
size_t MonoUpdateManager::UpdateCount() { return updateAction ? updateAction->size() : 0; }

void MonoUpdateManager::Update() { Run(updateAction); }
void MonoUpdateManager::FixedUpdate() { Run(fixedUpdateAction); }
void MonoUpdateManager::LateUpdate() { Run(lateUpdateAction); }

void MonoUpdateManager::OnDestroy() {
    // Only the dispatcher that the lists belong to empties them.
    if (Existing() == this || !Existing()) ResetLists();
}
