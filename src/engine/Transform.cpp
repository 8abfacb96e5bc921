/*
 * Maintains the transform tree and computes world poses on demand. Setting a local pose or a
 * parent marks the transform and its subtree stale, and the next world read goes through
 * UpdateWorld, which refreshes stale ancestors first and caches the result. The world setters
 * store nothing in world space: they convert into the parent's space and set the local pose. Rect
 * transforms derive their size and local position from anchors and the parent's rect, and join the
 * same path by overriding localPosition().
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/World.h"

#include <nlohmann/json.hpp>

namespace engine {

// Copies only the base component and the local pose: the copy starts with no parent, no children
// and a stale cache.
Transform::Transform(const Transform& other)
    : ComponentOf(other), localPosition_(other.localPosition_), localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Transform::~Transform() {
    // Children are owned by the world and destroyed before their parent; by now only
    // the link to our own parent may remain.
    DetachFromParent();
}

// Unlinks both sides and marks the pose stale, since it no longer includes the parent's. The world
// is not told of a new root here; SetParent does that.
void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    MarkDirty();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && (parent == this || parent->IsChildOf(this))) return; // no cycles
    GameObject* go = gameObject();
    // Sampled while the old parent is still linked, and handed to RefreshActive once the move is
    // complete.
    bool wasActive = go && go->activeInHierarchy();
    Vector3 worldPos{}, worldScale{};
    Quaternion worldRot{};
    // The world pose depends on the old ancestors, so it has to be read before the link changes.
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    bool wasRoot = parent_ == nullptr;
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    MarkDirty();
    if (go) go->world()->OnRootChanged(go, wasRoot, parent_ == nullptr);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        // Local scale is the world scale divided by the parent's, per axis: 2 under a parent of 4
        // becomes 0.5. A parent axis of 0 has no inverse, so that axis gets 0.
        auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
        SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    OnParentChanged();
    if (go) go->RefreshActive(wasActive);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    // A root has no sibling list; its index is its place among the world's roots.
    if (!parent_) {
        GameObject* go = gameObject();
        return go ? go->world()->RootIndex(go) : 0;
    }
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    // Sibling order changes no pose.
    if (!parent_) {
        if (GameObject* go = gameObject()) go->world()->SetRootIndex(go, index);
        return;
    }
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so the highest index is the number of other siblings: for one of
    // three children, 5 becomes 2.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // For a child, SetSiblingIndex clamps this large index to the end of the list.
    SetSiblingIndex(1 << 30);
}

// Descends one path part per pass and takes the first child of that name without backtracking: for
// "A/B" with two children named A, only the first is searched for B. An empty path returns this
// transform, and "A/" returns A.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return const_cast<Transform*>(t);
}

// A transform counts as its own child here, because the walk starts at this.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(Quaternion q) {
    // The matrix built in UpdateWorld is a pure rotation only for a unit quaternion, so the length
    // is removed here.
    localRotation_ = q.Normalized();
    MarkDirty();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::UpdateWorld() const {
    if (!dirty_) return;
    // Local matrix: translation * rotation * scale.
    const Quaternion& q = localRotation_;
    float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2, xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    const Vector3& s = localScale_;
    // Read through the virtual call, so that a rect transform supplies its anchored position
    // instead of the raw field.
    Vector3 t = localPosition();
    float local[12] = {(1 - (yy + zz)) * s.x, (xy - wz) * s.y,       (xz + wy) * s.z,       t.x,
                       (xy + wz) * s.x,       (1 - (xx + zz)) * s.y, (yz - wx) * s.z,       t.y,
                       (xz - wy) * s.x,       (yz + wx) * s.y,       (1 - (xx + yy)) * s.z, t.z};
    if (parent_) {
        // The parent's matrix must be current before it is read. The recursion ends at the first
        // ancestor that is not stale.
        parent_->UpdateWorld();
        const float* p = parent_->world_;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) {
                float v = p[r * 4 + 0] * local[0 * 4 + c] + p[r * 4 + 1] * local[1 * 4 + c] +
                          p[r * 4 + 2] * local[2 * 4 + c];
                // The matrices leave out their last row, 0 0 0 1, so only the translation column
                // takes up the parent's translation.
                if (c == 3) v += p[r * 4 + 3];
                world_[r * 4 + c] = v;
            }
        }
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        // A product per axis cannot express the skew of a rotated child under an unevenly scaled
        // parent; the matrix does hold it.
        worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
    } else {
        std::copy(std::begin(local), std::end(local), world_);
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    // One counter serves all transforms, so each recomputation gets its own stamp; 0 means the
    // pose was never computed.
    static uint64_t stamps = 0;
    worldStamp_ = ++stamps;
    dirty_ = false;
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    UpdateWorld();
    const float* m = world_;
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

// Works from the local values, not the cache, undoing the outermost ancestor first and then
// translation, rotation and scale at each level. With no rotation, position 10 and scale 2, a
// world x of 14 gives 2. An axis scaled by 0 gives 0.
Vector3 Transform::InverseTransformPoint(Vector3 w) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(w) : w;
    Vector3 v = localRotation_.Inverse() * (inParent - localPosition());
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(v.x, localScale_.x), div(v.y, localScale_.y), div(v.z, localScale_.z)};
}

Vector3 Transform::position() const {
    UpdateWorld();
    return {world_[3], world_[7], world_[11]};
}

void Transform::SetPosition(Vector3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

void Transform::SetRotation(Quaternion q) {
    // World rotation is the parent's times the local one, so the parent's inverse goes on the
    // left.
    SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

Vector3 Transform::lossyScale() const {
    UpdateWorld();
    return worldScale_;
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    // A target at this very position gives no direction, so the rotation is left alone.
    if (d.sqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(d, worldUp));
}

// -- RectTransform ---------------------------------------------------------------------

Vector2 RectTransform::ParentSize() const {
    // Sizes resolve upwards through the parents' rects. Without a rect parent the size is zero,
    // and the rect is then sizeDelta alone.
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect().size();
    return {0, 0};
}

// The rect is relative to the pivot. With a parent 200 wide, anchors at 0.25 and 0.75 and a
// sizeDelta of 20, the width is 200 * 0.5 + 20 = 120, and a pivot of 0.5 puts x at -60.
Rect RectTransform::rect() const {
    Vector2 ps = ParentSize();
    Vector2 size{ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                 ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
    auto* p = dynamic_cast<const RectTransform*>(parent());
    if (!p) return {0, 0};
    Rect pr = p->rect();
    // The pivot picks the point between the two anchors. For a parent rect from x -100 with width
    // 200, anchors 0 and 1 and pivot 0.5, a.x is 0.5 and the reference x is 0.
    Vector2 a{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
              anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
    return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

Vector3 RectTransform::localPosition() const {
    Vector2 ref = AnchorReference();
    return {ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, Transform::localPosition().z};
}

// The inverse of localPosition(): x and y become an offset from the anchor reference, and only z
// goes into the base field. The raw setter also marks the pose stale.
void RectTransform::SetLocalPosition(Vector3 p) {
    Vector2 ref = AnchorReference();
    anchoredPosition_ = {p.x - ref.x, p.y - ref.y};
    SetLocalPositionRaw({0, 0, p.z});
}

// Solves the size formula of rect() for sizeDelta: to get 120 where the anchors span 100 of the
// parent, it stores 20. Axis 0 is the width, any other value the height.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Vector2 ps = ParentSize();
    if (axis == 0)
        sizeDelta_.x = size - ps.x * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = size - ps.y * (anchorMax_.y - anchorMin_.y);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    Rect r = rect();
    // The corners run from the lowest x and y up the left side, across, and down the right side.
    corners[0] = TransformPoint({r.x, r.y, 0});
    corners[1] = TransformPoint({r.x, r.y + r.height, 0});
    corners[2] = TransformPoint({r.x + r.width, r.y + r.height, 0});
    corners[3] = TransformPoint({r.x + r.width, r.y, 0});
}

namespace {
Vector2 V2(const nlohmann::json& j, Vector2 def) {
    // A missing key arrives as null and falls back to def like any other unsuitable value;
    // elements past the second are ignored.
    if (!j.is_array() || j.size() < 2) return def;
    return {j[0].get<float>(), j[1].get<float>()};
}
} // namespace

void RectTransform::Load(const nlohmann::json& d) {
    anchorMin_ = V2(d.value("anchorMin", nlohmann::json()), anchorMin_);
    anchorMax_ = V2(d.value("anchorMax", nlohmann::json()), anchorMax_);
    pivot_ = V2(d.value("pivot", nlohmann::json()), pivot_);
    anchoredPosition_ = V2(d.value("anchoredPosition", nlohmann::json()), anchoredPosition_);
    sizeDelta_ = V2(d.value("sizeDelta", nlohmann::json()), sizeDelta_);
}

} // namespace engine
