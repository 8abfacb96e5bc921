#pragma once
// The frame dispatcher: managers that are not scene objects get their per-frame,
// fixed-step and late calls through it, in registration order. Its lists belong to
// the current world.
//
// A step walks its list as it stood when the step began: a callback registered during
// a step is first called in the next one; one removed during a step may still be
// called in it. A callback that throws ends the step for the entries after it; the
// engine logs the failure and the next frame dispatches the whole list again.
//
// Registering returns a Connection for the callback's owner to keep in an
// engine::Subscription, so the callback goes with its owner.

#include "core/CallBack.h"
#include "core/MonoSingleton.h"
#include "engine/ListenerList.h"

class MonoUpdateManager : public MonoSingleton<MonoUpdateManager> {
public:
    static constexpr const char* kTypeName = "MonoUpdateManager";

    [[nodiscard]] static engine::Connection RegisterUpdate(const CallBack& callBack);
    [[nodiscard]] static engine::Connection RegisterFixedUpdate(const CallBack& callBack);
    [[nodiscard]] static engine::Connection RegisterLateUpdate(const CallBack& callBack);
    /// Removes the most recent registration equal to the callback; does not create
    /// the dispatcher.
    static void RemoveUpdate(const CallBack& callBack);
    static void RemoveFixedUpdate(const CallBack& callBack);
    static void RemoveLateUpdate(const CallBack& callBack);

    static size_t UpdateCount();

protected:
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    using List = engine::ListenerList<CallBack>;
    struct Lists {
        List update, fixedUpdate, lateUpdate;
    };
    static Lists* FindLists();
    static engine::Connection Register(List Lists::*list, const CallBack& callBack);
    static void Remove(List Lists::*list, const CallBack& callBack);
    static void Run(List Lists::*list);
};
