#pragma once
// Position, rotation and scale in a hierarchy with ordered children.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Transform : public ComponentOf<Transform, Component> {
public:
    static constexpr const char* kTypeName = "Transform";
    Transform() = default;
    Transform(const Transform& other);
    ~Transform() override;

    // -- hierarchy ---------------------------------------------------------------------
    Transform* parent() const { return parent_; }
    /// Keeps the world pose by default, as the engine convention is.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    /// Child by path ("A/B"), active or not.
    Transform* Find(std::string_view path) const;
    Transform* root() const;
    bool IsChildOf(const Transform* other) const;

    // -- local pose ----------------------------------------------------------------------
    virtual Vector3 localPosition() const { return localPosition_; }
    virtual void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);

    // -- world pose --------------------------------------------------------------------
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetUp(Vector3 u) { SetRotation(Quaternion::FromToRotation(Vector3::up(), u)); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());
    void Translate(Vector3 delta) { SetPosition(position() + delta); }
    void Rotate(Vector3 eulers) { SetLocalRotation(localRotation_ * Quaternion::Euler(eulers)); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return rotation().Inverse() * world; }

    const std::vector<Transform*>& children() const { return children_; }

    /// Changes whenever the world pose is recomputed after a change here or above; two
    /// equal readings mean the world pose stayed the same in between.
    uint64_t WorldStamp() const {
        UpdateWorld();
        return worldStamp_;
    }

protected:
    /// Called after this transform's parent changed (RectTransform re-lays out).
    virtual void OnParentChanged() {}
    void SetLocalPositionRaw(Vector3 p) {
        localPosition_ = p;
        MarkDirty();
    }
    /// The cached world pose of this transform and everything below it is stale.
    void MarkDirty() {
        if (dirty_) return; // a stale transform's whole subtree is stale already
        dirty_ = true;
        for (Transform* c : children_)
            c->MarkDirty();
    }

private:
    friend class GameObject;
    friend class World;
    friend class Object;
    friend class Resources;
    void DetachFromParent();

    /// Recomputes the cached world pose from the parent's when it is stale.
    void UpdateWorld() const;

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_; // not owned: the world owns every GameObject
    // World pose cache: a 3x4 affine local-to-world matrix (rows), the rotation and the
    // scale product, valid while !dirty_.
    mutable bool dirty_ = true;
    mutable float world_[12] = {};
    mutable Quaternion worldRotation_{};
    mutable Vector3 worldScale_{1, 1, 1};
    mutable uint64_t worldStamp_ = 0;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
};

} // namespace engine
