#pragma once
// A scene object: a name, a layer, an active flag, a transform and components.
// The world owns every GameObject; the object owns its components.

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace engine {

class World;

class GameObject final : public Object {
public:
    // -- creation ------------------------------------------------------------------

    /// A new active root object of the current scene with a plain Transform.
    static GameObject* Create(std::string name = "GameObject");
    /// A new active root object with a RectTransform (UI).
    static GameObject* CreateUI(std::string name = "GameObject");

    ~GameObject() override;

    // -- look-ups --------------------------------------------------------------------

    /// A path with slashes starts at a root object; a bare name searches the whole
    /// scene. Active objects only.
    static GameObject* Find(std::string_view path);

    Transform* transform() const { return transform_; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool IsAsset() const { return isAsset_; }
    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    /// Adds a registered component type by its name; nullptr if the name is unknown.
    Component* AddComponent(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) out.push_back(t);
        return out;
    }
    /// Depth first from this object; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy() && !isAsset_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (int i = 0; i < transform_->childCount(); ++i) {
            GameObject* child = transform_->GetChild(i)->gameObject();
            if (!includeInactive && !child->activeSelf()) continue;
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (Transform* t = transform_; t; t = t->parent())
            if (auto* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // -- world bookkeeping (engine use) ------------------------------------------------
    void MarkDontDestroyOnLoad() { dontDestroyOnLoad_ = true; }
    World* world() const { return world_; }

private:
    friend class World;
    friend class Object;
    friend class Transform;
    friend class Resources;
    GameObject(World* world, std::string name, bool rect, bool asset);
    void Attach(std::unique_ptr<Component> component);
    void RemoveComponent(Component* component);
    /// Delivers OnEnable/OnDisable (and the first Awake) after the hierarchy's active
    /// state may have changed.
    void RefreshActive(bool wasActive);
    /// Awake/OnEnable (now active) or OnDisable (now inactive) for this object's
    /// behaviours and those of its active children.
    void DeliverActive(bool now);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeSelf_) return;
        for (auto* t : GetComponents<T>())
            out.push_back(t);
        for (int i = 0; i < transform_->childCount(); ++i)
            transform_->GetChild(i)->gameObject()->CollectInChildren<T>(out, includeInactive);
    }

    World* world_;
    Transform* transform_ = nullptr; // components_[0]
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool isAsset_ = false; // a loaded template: outside the scene, never updated
    bool dontDestroyOnLoad_ = false;
    bool pendingDestroy_ = false;
    int worldSlot_ = -1; // index in the world's object list
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}

} // namespace engine
