#pragma once
// Base of the managers that must be engine components: one instance per type, found
// in the scene or created on a scene object of its own that survives scene loads.

#include <mutex>

#include "engine/GameObject.h"
#include "engine/StaticReset.h"
#include "engine/World.h"

template <class T>
class MonoSingleton : public engine::ComponentOf<T, engine::Behaviour> {
public:
    /// Under T's lock: the stored instance, else an active component of T in the scene,
    /// else a new object named after T carrying a new T, kept across scene loads.
    static T* Instance() {
        std::lock_guard<std::mutex> guard(Lock());
        T* current = instance_.Get();
        if (current) return current;
        RegisterReset();
        engine::World& world = engine::World::Current();
        if (T* found = world.FindObjectOfType<T>()) {
            instance_ = engine::Handle<T>(found);
            return found;
        }
        engine::GameObject* go = world.CreateGameObject(T::kTypeName);
        T* created = go->AddComponent<T>();
        go->MarkDontDestroyOnLoad();
        instance_ = engine::Handle<T>(created);
        return created;
    }

    /// The stored instance if it is alive; never creates one.
    static T* Existing() { return instance_.Get(); }

    /// The stored instance, else an active component of T in the scene (then stored);
    /// never creates one.
    static T* Find() {
        std::lock_guard<std::mutex> guard(Lock());
        if (T* current = instance_.Get()) return current;
        RegisterReset();
        T* found = engine::World::Current().FindObjectOfType<T>();
        if (found) instance_ = engine::Handle<T>(found);
        return found;
    }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static void RegisterReset() {
        static bool registered = false;
        if (registered) return;
        registered = true;
        engine::StaticReset::Add([] { instance_.Reset(); });
    }
    static inline engine::Handle<T> instance_;
};
