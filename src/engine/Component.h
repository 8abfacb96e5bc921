#pragma once
// Components live on a GameObject; Behaviour adds the enabled flag and lifecycle hooks.

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Object.h"

#include <nlohmann/json_fwd.hpp>

namespace engine {

class GameObject;
class Transform;
class Coroutine;

/// Original object -> clone, for components that refer to objects inside the tree
/// being cloned.
using CloneMap = std::unordered_map<const Object*, Object*>;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other) : Object(other) {}

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    void SetName(std::string name) override;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    /// Reads designer properties from a prefab entry; unknown keys are ignored.
    virtual void Load(const nlohmann::json& data) {}
    /// Copies this component for Instantiate; the copy is not yet attached.
    virtual std::unique_ptr<Component> Clone() const = 0;
    /// After a tree is cloned: point references into the original tree at the clone.
    virtual void RemapReferences(const CloneMap& map) {}
    /// The registered type name, as used in prefab files.
    virtual const char* TypeName() const = 0;
    /// Whether the component receives lifecycle calls.
    virtual bool IsBehaviour() const { return false; }

protected:
    friend class GameObject;
    friend class World;
    /// Called once the component is attached (its gameObject is set).
    virtual void OnAttached() {}
    /// Called when the component is about to be destroyed, before it is freed.
    virtual void OnDetaching() {}

private:
    GameObject* gameObject_ = nullptr;
};

/// Components with lifecycle: Awake, OnEnable, Start, Update, LateUpdate, FixedUpdate,
/// OnDisable, OnDestroy; all are called by the frame loop on the main thread.
class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool IsBehaviour() const override { return true; }

    /// Runs the coroutine now up to its first wait; it stops when this behaviour's
    /// object is destroyed or deactivated. Returns an id for StopCoroutine.
    int StartCoroutine(Coroutine coroutine);
    void StopCoroutine(int id);
    void StopAllCoroutines();

protected:
    friend class World;
    friend class GameObject;
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // OnEnable delivered and OnDisable not yet
    bool startQueued_ = false;   // waiting in the world's Start queue
    int updateSlot_ = -1;        // index in the world's list of enabled behaviours
};

/// Gives a component type its Clone and TypeName.
template <class Derived, class Base>
class ComponentOf : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    const char* TypeName() const override { return Derived::kTypeName; }
};

} // namespace engine
