/*
 * Creates, copies, switches on and off, and takes apart scene objects and their components,
 * calling the world to run the life-cycle hooks. SetActive compares the hierarchy state before and
 * after the flag change, RefreshActive drops changes without effect, and DeliverActive walks the
 * behaviours and active children. Attach and SetEnabled do the same for a single behaviour, with
 * Awake requested ahead of OnEnable. Instantiate relies on this: it builds its copy inactive, so
 * one SetActive on the root wakes the finished tree.
 */
#include "engine/GameObject.h"

#include "engine/ComponentRegistry.h"
#include "engine/Coroutine.h"
#include "engine/Debug.h"
#include "engine/RectTransform.h"
#include "engine/World.h"

namespace engine {

namespace {
// Decremented before use, so the first object gets -1 and 0 is not handed out.
int g_nextInstanceId = 0;
} // namespace

// -- Object ------------------------------------------------------------------------------

Object::Object() : instanceId_(--g_nextInstanceId), life_(std::make_shared<detail::Life>()) {
    // Negative, decreasing ids, as scene objects made at run time have in the engine
    // convention; ids are never reused within a process.
    life_->object = this;
}

// Delegates to the default constructor, so a copy has its own id and life record and starts
// undestroyed; just the name carries over.
Object::Object(const Object& other) : Object() {
    name_ = other.name_;
}

// The life record is shared and can outlive the object; clearing its pointer tells the remaining
// holders that the object is gone.
Object::~Object() {
    life_->object = nullptr;
}

// Sets the flag without freeing anything; the memory lasts until the owner lets go, as in
// RemoveComponent.
void Object::MarkDestroyed() {
    destroyed_ = true;
}

void Object::Destroy(Object* obj) {
    if (IsMissing(obj) || !World::HasCurrent()) return;
    World::Current().QueueDestroy(obj);
}

void Object::DestroyImmediate(Object* obj) {
    if (IsMissing(obj) || !World::HasCurrent()) return;
    World::Current().DestroyNow(obj);
}

namespace {

// Copies one object without its children or other components. The transform is mapped here because
// the component loop in Instantiate skips slot 0, yet references to it must be remapped too.
GameObject* CloneTree(World& world, const GameObject* src, CloneMap& map) {
    bool rect = dynamic_cast<RectTransform*>(src->transform()) != nullptr;
    GameObject* dst = world.CreateGameObject(src->name(), rect, false);
    dst->SetLayer(src->layer());
    map[src] = dst;
    map[src->transform()] = dst->transform();
    return dst;
}

} // namespace

GameObject* Object::Instantiate(const GameObject* original, Transform* parent, bool inWorldSpace) {
    if (IsMissing(original)) {
        Debug::LogError("The Object you want to instantiate is null.");
        return nullptr;
    }
    World& world = World::Current();
    CloneMap map;
    // Build the object tree inactive so nothing wakes before it is complete.
    std::vector<std::pair<const GameObject*, GameObject*>> order;
    // A std::function, because the lambda calls itself for the children. It appends a parent to
    // the order list before its children.
    std::function<GameObject*(const GameObject*, Transform*)> build = [&](const GameObject* src,
                                                                          Transform* dstParent) {
        GameObject* dst = CloneTree(world, src, map);
        // Written directly rather than through SetActive. While this is false, Attach adds the
        // copied components without calling Awake or OnEnable.
        dst->activeSelf_ = false;
        order.emplace_back(src, dst);
        // Local pose (a RectTransform's layout values travel with its copy below).
        Transform* st = src->transform();
        Transform* dt = dst->transform();
        if (auto* srt = dynamic_cast<RectTransform*>(st)) {
            auto* drt = static_cast<RectTransform*>(dt);
            drt->SetAnchorMin(srt->anchorMin());
            drt->SetAnchorMax(srt->anchorMax());
            drt->SetPivot(srt->pivot());
            drt->SetSizeDelta(srt->sizeDelta());
            drt->SetAnchoredPosition(srt->anchoredPosition());
            // The layout setters above determine x and y, so z is the one part of the position
            // passed on by hand.
            drt->SetLocalPositionRaw({0, 0, srt->localPosition().z});
        } else {
            dt->SetLocalPositionRaw(st->localPosition());
        }
        dt->SetLocalRotation(st->localRotation());
        dt->SetLocalScale(st->localScale());
        if (dstParent) dt->SetParent(dstParent, false);
        // Slot 0 is the transform, which CreateGameObject has already made.
        for (size_t i = 1; i < src->components().size(); ++i) {
            const Component* c = src->components()[i].get();
            if (!c->IsAlive()) continue;
            auto copy = c->Clone();
            map[c] = copy.get();
            dst->Attach(std::move(copy));
        }
        for (Transform* child : st->children())
            build(child->gameObject(), dt);
        return dst;
    };
    GameObject* root = build(original, nullptr);
    root->SetName(original->name() + "(Clone)");
    // Waits for the whole tree: a component may refer to an object copied after it, which would
    // not be in the map any earlier.
    for (auto& [src, dst] : order)
        for (auto& c : dst->components_)
            c->RemapReferences(map);
    // Place the root, then wake the tree in one go.
    if (parent) {
        // Saved before parenting and set again afterwards. A RectTransform is left out because its
        // anchors and anchored position place it under the new parent.
        Vector3 local = root->transform()->localPosition();
        root->transform()->SetParent(parent, false);
        if (inWorldSpace)
            root->transform()->SetPosition(original->transform()->position());
        else if (!dynamic_cast<RectTransform*>(root->transform()))
            root->transform()->SetLocalPosition(local);
    }
    // Restores the children's own flags while the root is still inactive, so no hook runs yet. A
    // child that was inactive in the original stays asleep when the root wakes.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* dst = it->second;
        if (dst == root) continue;
        dst->activeSelf_ = it->first->activeSelf();
    }
    // Wakes the tree through DeliverActive. For an inactive original this changes nothing, and the
    // hooks wait until someone activates the copy.
    root->SetActive(original->activeSelf());
    return root;
}

// The pose is applied after the other overload returns, so an active copy has already been woken
// by then: its Awake and OnEnable run before this position and rotation are set.
GameObject* Object::Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                                Transform* parent) {
    GameObject* go = Instantiate(original, parent, false);
    if (go) {
        go->transform()->SetPosition(position);
        go->transform()->SetRotation(rotation);
    }
    return go;
}

// -- Component / Behaviour ------------------------------------------------------------------

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}
const std::string& Component::name() const {
    return gameObject_ ? gameObject_->name() : Object::name();
}
// Renames the whole object when attached, so its other components report the new name as well.
void Component::SetName(std::string name) {
    if (gameObject_)
        gameObject_->SetName(std::move(name));
    else
        Object::SetName(std::move(name));
}

Behaviour::~Behaviour() = default;

bool Behaviour::isActiveAndEnabled() const {
    GameObject* go = gameObject();
    return enabled_ && go && !go->IsAsset() && go->activeInHierarchy();
}

// On an inactive object or an asset just the flag changes; DeliverActive reads it when the object
// becomes active later.
void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    GameObject* go = gameObject();
    if (!go || go->IsAsset() || !go->activeInHierarchy()) return;
    World& w = *go->world();
    if (enabled) {
        w.CallAwake(this);
        w.CallOnEnable(this);
    } else {
        w.CallOnDisable(this);
    }
}

// Returns 0 when refused. The check also covers a behaviour without an object, which makes the
// gameObject() call below valid.
int Behaviour::StartCoroutine(Coroutine coroutine) {
    if (!isActiveAndEnabled()) {
        Debug::LogError("Coroutine couldn't be started because the the game object '" + name() +
                        "' is inactive!");
        return 0;
    }
    return gameObject()->world()->StartCoroutine(this, std::move(coroutine));
}

void Behaviour::StopCoroutine(int id) {
    if (gameObject()) gameObject()->world()->StopCoroutine(id);
}

void Behaviour::StopAllCoroutines() {
    if (gameObject()) gameObject()->world()->StopCoroutinesOf(this);
}

// -- GameObject -------------------------------------------------------------------------------

GameObject::GameObject(World* world, std::string name, bool rect, bool asset)
    : world_(world), isAsset_(asset) {
    SetName(std::move(name));
    std::unique_ptr<Transform> t;
    if (rect)
        t = std::make_unique<RectTransform>();
    else
        t = std::make_unique<Transform>();
    // The transform must be the first component: Attach replaces slot 0, and the copy and removal
    // loops start at 1.
    transform_ = t.get();
    t->gameObject_ = this;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components go first, last added first, while the object is still whole.
    while (components_.size() > 1)
        components_.pop_back();
    components_.clear();
}

GameObject* GameObject::Create(std::string name) {
    return World::Current().CreateGameObject(std::move(name));
}
GameObject* GameObject::CreateUI(std::string name) {
    return World::Current().CreateGameObject(std::move(name), true);
}

GameObject* GameObject::Find(std::string_view path) {
    return World::Current().FindByPath(path);
}

// Needs the object's own flag and those of its ancestors; one inactive ancestor is enough to make
// it false.
bool GameObject::activeInHierarchy() const {
    for (Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Must be read before the flag changes. Under an inactive parent both readings are false, so
    // RefreshActive delivers nothing.
    bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    RefreshActive(wasActive);
}

void GameObject::RefreshActive(bool wasActive) {
    bool now = activeInHierarchy();
    if (now == wasActive || isAsset_) return;
    DeliverActive(now);
}

void GameObject::DeliverActive(bool now) {
    if (!IsAlive()) return;
    // Goes by index and reads the size again on each pass, because a hook may add a component and
    // reallocate the vector.
    for (size_t i = 0; i < components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(components_[i].get());
        if (!b || !b->IsAlive()) continue;
        if (now) {
            world_->CallAwake(b);
            // Checked after Awake, which may have disabled the behaviour or deactivated the
            // object. Awake itself does not depend on the enabled flag.
            if (b->enabled() && activeInHierarchy()) world_->CallOnEnable(b);
        } else {
            world_->StopCoroutinesOf(b);
            world_->CallOnDisable(b);
        }
    }
    // A hook may reparent children: walk a copy. A child inactive itself stays as it is.
    auto children = transform_->children();
    for (Transform* c : children)
        if (c->gameObject()->activeSelf_) c->gameObject()->DeliverActive(now);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    if (auto* t = dynamic_cast<Transform*>(c)) {
        // A RectTransform replaces the plain Transform, keeping the hierarchy.
        Transform* old = transform_;
        t->gameObject_ = this;
        t->localRotation_ = old->localRotation_;
        t->localScale_ = old->localScale_;
        Transform* parent = old->parent_;
        // Taken before detaching, while the old transform still has its place. With index 2, the
        // replacement is inserted at begin() + 2 and its siblings keep their order.
        int index = parent ? old->GetSiblingIndex() : 0;
        auto kids = old->children_;
        old->DetachFromParent();
        for (Transform* k : kids)
            k->parent_ = t;
        t->children_ = kids;
        for (Transform* k : kids)
            k->MarkDirty();
        // The old transform must have given up its children before the assignment to slot 0
        // destroys it. Raw pointers to it are invalid from then on.
        old->children_.clear();
        if (parent) {
            t->parent_ = parent;
            parent->children_.insert(parent->children_.begin() + index, t);
        }
        components_[0] = std::move(component);
        transform_ = t;
        return;
    }
    // The back pointer is set first so that OnAttached can reach the object. Assets get OnAttached
    // too, but no Awake or OnEnable.
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    c->OnAttached();
    // Behaviours join the frame lists when they are enabled (CallOnEnable), so parked
    // and inactive objects cost nothing per frame.
    if (auto* b = dynamic_cast<Behaviour*>(c); b && !isAsset_) {
        if (activeInHierarchy()) {
            world_->CallAwake(b);
            if (b->IsAlive() && b->enabled() && activeInHierarchy()) world_->CallOnEnable(b);
        }
    }
}

// The pointer stays valid after the move because Attach hands ownership to the components vector.
Component* GameObject::AddComponent(std::string_view typeName) {
    auto c = ComponentRegistry::Create(typeName);
    if (!c) return nullptr;
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
}

// The transform cannot be removed, and a component of another object is ignored. Coroutines stop
// first, then OnDisable is requested if the object is active, and OnDestroy runs just for
// behaviours that have been awake. The final erase frees the component, so callers must drop their
// pointer.
void GameObject::RemoveComponent(Component* component) {
    for (size_t i = 1; i < components_.size(); ++i) {
        if (components_[i].get() != component) continue;
        if (auto* b = dynamic_cast<Behaviour*>(component)) {
            world_->StopCoroutinesOf(b);
            if (activeInHierarchy()) world_->CallOnDisable(b);
            if (b->awoken_) World::Guard([b] { b->OnDestroy(); });
            world_->UnregisterBehaviour(b);
        }
        component->OnDetaching();
        component->MarkDestroyed();
        components_.erase(components_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

} // namespace engine
