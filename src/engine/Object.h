#pragma once
// Engine objects: identity, names, liveness and weak handles.
//
// Every object has an instance id and a name. A Handle<T> refers to an object without
// owning it and reads empty once the object is destroyed, so a destroyed engine object
// counts as missing everywhere.

#include <memory>
#include <string>

#include "engine/Assert.h"
#include "engine/Math.h"

namespace engine {

class Object;
class GameObject;
class Transform;

namespace detail {
struct Life {
    Object* object = nullptr;
};
} // namespace detail

class Object {
public:
    Object();
    /// A copy is a new object: fresh id and liveness, same name.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    int GetInstanceID() const { return instanceId_; }
    const std::string& name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }

    /// False once the object has been destroyed (for Destroy: at the end of the frame).
    bool IsAlive() const { return life_->object != nullptr && !destroyed_; }
    const std::shared_ptr<detail::Life>& Life() const { return life_; }

    // -- destruction and cloning -------------------------------------------------

    /// Destroys the object at the end of the current frame (after rendering).
    static void Destroy(Object* obj);
    /// Destroys the object at once.
    static void DestroyImmediate(Object* obj);
    /// Clones a scene object tree; the clone is named after the original + "(Clone)".
    static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                                   bool instantiateInWorldSpace = false);
    static GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                                   Transform* parent = nullptr);

protected:
    /// Marks the object dead for handles; the owner frees the memory.
    void MarkDestroyed();
    friend class World;

private:
    int instanceId_;
    bool destroyed_ = false;
    std::string name_;
    std::shared_ptr<detail::Life> life_;
};

/// A weak reference that reads empty once its object is destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* obj) {
        if (obj) life_ = static_cast<const Object*>(obj)->Life();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

    T* Get() const {
        if (!life_ || !life_->object) return nullptr;
        Object* o = life_->object;
        return o->IsAlive() ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const {
        T* t = Get();
        DRAGONS_ASSERT(t, "dereferenced an empty or destroyed handle");
        return *t;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const T* other) const { return Get() == other; }
    bool operator==(const Handle& other) const { return Get() == other.Get(); }
    void Reset() { life_.reset(); }

private:
    std::shared_ptr<detail::Life> life_;
};

/// True when the pointer is null or its object is destroyed.
inline bool IsMissing(const Object* obj) {
    return obj == nullptr || !obj->IsAlive();
}

} // namespace engine
