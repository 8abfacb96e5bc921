#pragma once
// Base of the plain managers: one lazily created instance per manager type and world.
// The instance is a service of the current engine world: created on first use, it
// lives until that world ends (or Release), and another world never sees it.

#include <memory>

#include "engine/World.h"

template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;

    /// Creates the instance on first use. The instance is stored before Init runs, so
    /// an Init that reads Instance gets the object under construction.
    static T* Instance() {
        auto& slot = engine::WorldLocal<Slot>().instance;
        if (!slot) {
            slot.reset(new T());
            slot->Init();
        }
        return slot.get();
    }

    /// The instance if it exists in the current world, else null; never creates it
    /// (the call for reads that must not bring a manager back, as during teardown).
    static T* Find() {
        Slot* slot = engine::FindWorldLocal<Slot>();
        return slot ? slot->instance.get() : nullptr;
    }

    /// True once the instance exists in the current world; does not create it.
    static bool HasInstance() { return Find() != nullptr; }

    /// Forces the instance (and so its Init) to exist at a chosen moment.
    void StartUp() {}

    /// Forgets the instance, so that the next Instance builds a new one.
    virtual void Release() {
        if (Slot* slot = engine::FindWorldLocal<Slot>(); slot && slot->instance.get() == this)
            slot->instance.reset();
    }
    virtual void Init() {}
    virtual void Dispose() = 0;

protected:
    Singleton() = default;

private:
    struct Slot {
        std::unique_ptr<T> instance;
    };
};
