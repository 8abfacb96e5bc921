#pragma once
// The frame dispatcher: managers that are not scene objects get their per-frame,
// fixed-step and late calls through it, in registration order.
//
// A step walks its list as it stood when the step began: a callback registered during
// a step is first called in the next one; one removed during a step may still be
// called in it. A callback that throws ends the step for the entries after it; the
// engine logs the failure and the next frame dispatches the whole list again.

#include <memory>
#include <vector>

#include "core/CallBack.h"
#include "core/MonoSingleton.h"

class MonoUpdateManager : public MonoSingleton<MonoUpdateManager> {
public:
    static constexpr const char* kTypeName = "MonoUpdateManager";

    static void RegisterUpdate(const CallBack& callBack);
    static void RegisterFixedUpdate(const CallBack& callBack);
    static void RegisterLateUpdate(const CallBack& callBack);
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
    using List = std::shared_ptr<const std::vector<CallBack>>;
    static void Register(List& list, const CallBack& callBack);
    static void Remove(List& list, const CallBack& callBack);
    static void Run(const List& list);
    static void ResetLists();

    // Copied on write, so a step can hold the list it began with.
    static inline List updateAction;
    static inline List fixedUpdateAction;
    static inline List lateUpdateAction;
};
