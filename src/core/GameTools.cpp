/*
 * Turns template paths into placed scene objects and offers hierarchy and popup helpers. The
 * placing loaders share LoadUnder, which clones, strips the name suffix, parents and scales; each
 * then adds its own position, rotation or rectangle settings. A missing template is logged in the
 * one-argument ResourceLoad and travels back through the loaders as nullptr.
 */
#include "core/GameTools.h"

#include "core/ConstValue.h"
#include "engine/Debug.h"
#include "tween/Tween.h"

using namespace engine;

GameObject* GameTools::ResourceLoad(std::string_view path) {
    GameObject* tmpl = Resources::Load(path);
    if (!tmpl) {
        Debug::LogError("the path obj is null, check the path" + std::string(path));
        return nullptr;
    }
    return Object::Instantiate(tmpl);
}

void GameTools::ReportEmptyLoad(std::string_view path) {
    Debug::LogError("the resources obj is null,check the path" + std::string(path));
}

namespace {

/// The shared first steps of the placing loaders: clone, plain name, parent, scale 1.
GameObject* LoadUnder(std::string_view path, Transform* parent) {
    GameObject* go = GameTools::ResourceLoad(path);
    if (!go) return nullptr;
    go->SetName(GameTools::RemoveName(go->name()));
    go->transform()->SetParent(parent);
    // Set after parenting, so the final local scale is 1 under the new parent whatever SetParent
    // did to it.
    go->transform()->SetLocalScale(Vector3::one());
    return go;
}

} // namespace

GameObject* GameTools::ResourceLoad(std::string_view path, Transform* parent) {
    GameObject* go = LoadUnder(path, parent);
    if (!go) return nullptr;
    // This is the world position, unlike the local rotation below: the clone lands at the world
    // origin even under a parent that sits elsewhere.
    go->transform()->SetPosition(Vector3::zero());
    go->transform()->SetLocalRotation(Quaternion::identity());
    return go;
}

GameObject* GameTools::ResourceLoadRect(std::string_view path, Transform* parent) {
    GameObject* go = LoadUnder(path, parent);
    if (go) go->transform()->SetLocalPosition(Vector3::zero());
    return go;
}

GameObject* GameTools::ResourceLoadPanel(std::string_view path, Transform* parent) {
    GameObject* go = LoadUnder(path, parent);
    if (!go) return nullptr;
    go->transform()->SetLocalPosition(Vector3::zero());
    // A template whose root has a plain Transform skips the stretching and is still returned.
    if (auto* rt = dynamic_cast<RectTransform*>(go->transform())) {
        rt->SetAnchorMax({1, 1});
        rt->SetAnchorMin({0, 0});
        rt->SetSizeDelta({0, 0});
    }
    return go;
}

GameObject* GameTools::Instantiate(const GameObject* original, Transform* parent) {
    if (IsMissing(original)) return nullptr;
    GameObject* go = Object::Instantiate(original, parent, false);
    // Replaces the position the clone got from its parent with the template's world position.
    if (go) go->transform()->SetPosition(original->transform()->position());
    return go;
}

void GameTools::SetObjectParent(GameObject* obj, GameObject* parent) {
    if (IsMissing(obj)) return;
    Transform* t = obj->transform();
    // A null parent detaches the object and leaves its layer as it was.
    if (parent) obj->SetLayer(parent->layer());
    t->SetParent(parent ? parent->transform() : nullptr);
    t->SetLocalRotation(Quaternion::identity());
    t->SetLocalScale(Vector3::one());
    t->SetLocalPosition(Vector3::zero());
}

std::string GameTools::RemoveName(std::string_view name) {
    size_t open = name.rfind('(');
    // "Door(Clone)" has its parenthesis at 4 and length 11, so exactly 7 characters go and "Door"
    // remains. "Door (1)" has only 3 characters from the parenthesis on and is returned unchanged.
    // The length is tested, not the word inside.
    if (open == std::string_view::npos || name.size() - open < 7) return std::string(name);
    std::string out(name);
    out.erase(open, 7);
    return out;
}

void GameTools::SetChildLayer(GameObject* obj, int layer) {
    if (!IsMissing(obj)) SetChildLayer(obj->transform(), layer);
}

// Sets the node itself, then recurses, so the layer reaches the whole subtree.
void GameTools::SetChildLayer(Transform* trans, int layer) {
    if (!trans) return;
    trans->gameObject()->SetLayer(layer);
    for (int i = 0; i < trans->childCount(); ++i)
        SetChildLayer(trans->GetChild(i), layer);
}

void GameTools::ClearAllChild(Transform* trans) {
    if (!trans) return;
    // Counting down keeps the remaining indices valid even if a destroyed child leaves the list at
    // once.
    for (int i = trans->childCount() - 1; i >= 0; --i)
        Object::Destroy(trans->GetChild(i)->gameObject());
}

void GameTools::ClearAllChild(GameObject* obj) {
    if (!IsMissing(obj)) ClearAllChild(obj->transform());
}

void GameTools::PlayOpenTweener(RectTransform* rect, const CallBack& callBack, tween::Ease ease) {
    if (IsMissing(rect)) return;
    rect->SetLocalScale(Vector3::zero());
    // The callback is captured by value because the tween finishes after this call has returned,
    // when the caller's reference may be gone.
    tween::DOScale(rect, 1.0f, ConstValue::OpenScaleTime).SetEase(ease).OnComplete([callBack] {
        if (callBack) callBack();
    });
}

void GameTools::PlayCloseTweener(RectTransform* rect, const CallBack& callBack) {
    if (IsMissing(rect)) return;
    // No start scale is set here, so a popup closed halfway through opening shrinks from its
    // present size.
    tween::DOScale(rect, 0.0f, ConstValue::CloseScaleTime)
        .SetEase(tween::Ease::InOutFlash)
        .OnComplete([callBack] {
            if (callBack) callBack();
        });
}
