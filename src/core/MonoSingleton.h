#pragma once
// Base of the managers that must be engine components: one instance per type and
// world, found in the scene or created on a scene object of its own that survives
// scene loads. The stored instance is a service of the current world, so a nested or
// later world finds or creates its own.

#include <mutex>

#include "engine/GameObject.h"
#include "engine/World.h"

template <class T>
class MonoSingleton : public engine::ComponentOf<T, engine::Behaviour> {
public:
    /// Under T's lock: the stored instance, else an active component of T in the scene,
    /// else a new object named after T carrying a new T, kept across scene loads. The
    /// new T is stored before its Awake runs, so an Awake that reads Instance gets it;
    /// the lock is re-entrant for the same reason.
    static T* Instance() {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        Slot& slot = engine::WorldLocal<Slot>();
        if (T* current = slot.instance.Get()) return current;
        engine::World& world = engine::World::Current();
        if (T* found = world.FindObjectOfType<T>()) {
            slot.instance = engine::Handle<T>(found);
            return found;
        }
        engine::GameObject* go = world.CreateGameObject(T::kTypeName);
        // Built inactive: the component is stored first, then activation wakes it.
        go->SetActive(false);
        T* created = go->AddComponent<T>();
        go->MarkDontDestroyOnLoad();
        slot.instance = engine::Handle<T>(created);
        go->SetActive(true);
        return created;
    }

    /// The stored instance if it is alive; never creates one.
    static T* Existing() {
        Slot* slot = engine::FindWorldLocal<Slot>();
        return slot ? slot->instance.Get() : nullptr;
    }

    /// The stored instance, else an active component of T in the scene (then stored);
    /// never creates one.
    static T* Find() {
        if (!engine::World::HasCurrent()) return nullptr;
        std::lock_guard<std::recursive_mutex> guard(Lock());
        Slot& slot = engine::WorldLocal<Slot>();
        if (T* current = slot.instance.Get()) return current;
        T* found = engine::World::Current().FindObjectOfType<T>();
        if (found) slot.instance = engine::Handle<T>(found);
        return found;
    }

    /// True when the current world has a live stored instance; never creates one.
    static bool HasInstance() { return Existing() != nullptr; }

protected:
    /// Stores the component as the instance unless a live one is stored already (a
    /// manager that was placed in the scene calls this from its Awake).
    static void StoreInstance(T* self) {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        Slot& slot = engine::WorldLocal<Slot>();
        if (!slot.instance.Get()) slot.instance = engine::Handle<T>(self);
    }

private:
    struct Slot {
        engine::Handle<T> instance;
    };
    // Guards creation only; the instance itself lives in the world.
    static std::recursive_mutex& Lock() {
        static std::recursive_mutex lock;
        return lock;
    }
};
