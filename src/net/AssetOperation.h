#pragma once
// The abstract download operation. A coroutine waits on one with
// `co_await operation->Wait()`; MoveNext reports "continue" while it is not done.

#include <memory>

#include "engine/Coroutine.h"

class AssetOperation : public std::enable_shared_from_this<AssetOperation> {
public:
    virtual ~AssetOperation() = default;

    virtual bool IsDone() = 0;
    /// The per-frame step.
    virtual void Update() = 0;
    virtual void Dispose() = 0;

    bool isDone() { return IsDone(); }

    // ---- enumerator: continue while not done; the current element is always empty ----
    bool MoveNext() { return !IsDone(); }
    std::nullptr_t Current() const { return nullptr; }
    void Reset() {}

    /// Resumes the awaiting coroutine once the operation is done, or once it is gone.
    engine::WaitUntil Wait() {
        std::weak_ptr<AssetOperation> self = weak_from_this();
        return engine::WaitUntil{[self] {
            auto op = self.lock();
            return !op || op->IsDone();
        }};
    }
};
