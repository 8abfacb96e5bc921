/*
 * Lays out screen-space canvases over the screen and converts between pixels and world points.
 * Queries about the event camera, scale and points first climb to the root canvas, whose mode,
 * camera and scaler decide for the nested ones. UpdateLayout writes the root's size, position,
 * rotation and scale; ScreenToWorld and WorldToScreen read that transform back, so in screen-space
 * modes they depend on a layout made for the current screen and camera.
 */
#include "engine/Canvas.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/JsonValue.h"
#include "engine/RectTransform.h"
#include "engine/World.h"

namespace engine {

// -- Canvas ------------------------------------------------------------------------------------

void Canvas::Load(const nlohmann::json& d) {
    sortingOrder = JsonInt(d, "sortingOrder", sortingOrder);
    renderMode = static_cast<RenderMode>(d.value("renderMode", static_cast<int>(renderMode)));
    planeDistance = d.value("planeDistance", planeDistance);
    overrideSorting = d.value("overrideSorting", overrideSorting);
    worldCameraPath_ = d.value("worldCamera", worldCameraPath_);
}

void Canvas::RemapReferences(const CloneMap& map) {
    if (auto it = map.find(worldCamera_.Get()); it != map.end())
        worldCamera_ = Handle<Camera>(static_cast<Camera*>(it->second));
}

Camera* Canvas::worldCamera() const {
    if (Camera* cam = worldCamera_.Get()) return cam;
    if (worldCameraPath_.empty() || !World::HasCurrent()) return nullptr;
    GameObject* go = GameObject::Find(worldCameraPath_);
    Camera* cam = go ? go->GetComponent<Camera>() : nullptr;
    // Caches the result although the method is const. A failed search stores an empty handle, so
    // the next call searches again and a camera created later is still found.
    const_cast<Canvas*>(this)->worldCamera_ = Handle<Camera>(cam);
    return cam;
}

void Canvas::SetWorldCamera(Camera* camera) {
    worldCamera_ = Handle<Camera>(camera);
    // Without this, setting null would bring the path's camera back on the next worldCamera call.
    worldCameraPath_.clear();
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    if (root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    // A camera canvas without a camera is treated as an overlay, as UpdateLayout also does; only
    // world-space canvases fall back to the main camera.
    if (root->renderMode == RenderMode::ScreenSpaceCamera && !root->worldCamera()) return nullptr;
    return root->worldCamera() ? root->worldCamera() : Camera::main();
}

bool Canvas::isRootCanvas() const {
    return rootCanvas() == this;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    Transform* t = transform() ? transform()->parent() : nullptr;
    // Overwrites the result on the way up, to end at the topmost enabled canvas. Disabled
    // ancestors are skipped, but a canvas with no enabled canvas above is its own root even when
    // disabled itself.
    for (; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) root = c;
    return const_cast<Canvas*>(root);
}

int Canvas::effectiveSortingOrder() const {
    if (overrideSorting) return sortingOrder;
    Transform* t = transform() ? transform()->parent() : nullptr;
    // The nearest enabled ancestor that overrides sorting or is the root wins. Plain nested
    // canvases in between are passed over, so their own order has no effect.
    for (; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled())
            if (c->overrideSorting || c->isRootCanvas()) return c->sortingOrder;
    return sortingOrder;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    auto* scaler = root->GetComponent<CanvasScaler>();
    if (!scaler || root->renderMode == RenderMode::WorldSpace) return 1;
    return scaler->ScaleFactor(Screen::width(), Screen::height());
}

RectTransform* Canvas::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

void Canvas::UpdateLayout() {
    if (!isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float f = scaleFactor();
    if (f <= 0) f = 1;
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({w / f, h / f});

    Vector3 position{w / 2, h / 2, 0};
    Quaternion rotation{};
    float worldScale = f; // overlay: one world unit per pixel
    if (Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera() : nullptr) {
        Transform* ct = cam->transform();
        rotation = ct->rotation();
        position = ct->position() + rotation * Vector3{0, 0, planeDistance};
        // The canvas has to fill this height at its plane. With distance 100 and a 60 degree view
        // it is about 115.5; for 1000 pixels and f = 2 the scale below is 115.5 / 1000 * 2 =
        // 0.231, and the 500 unit high rectangle spans 115.5 again.
        float viewHeight = cam->orthographic
                               ? 2 * cam->orthographicSize
                               : 2 * planeDistance * std::tan(cam->fieldOfView * Mathf::Deg2Rad * 0.5f);
        worldScale = h > 0 ? viewHeight / h * f : f;
    }
    rt->SetPosition(position);
    rt->SetRotation(rotation);
    // The parent's scale multiplies the local one, so it is divided out to keep the wanted world
    // scale; a zero axis is left undivided.
    Vector3 parentScale = rt->parent() ? rt->parent()->lossyScale() : Vector3::one();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    rt->SetLocalScale(
        {div(worldScale, parentScale.x), div(worldScale, parentScale.y), div(worldScale, parentScale.z)});
}

Vector3 Canvas::ScreenToWorld(Vector2 screen) const {
    const Canvas* root = rootCanvas();
    if (root->renderMode == RenderMode::WorldSpace) {
        Camera* cam = root->worldCamera() ? root->worldCamera() : Camera::main();
        return cam ? cam->ScreenToWorldPoint({screen.x, screen.y, root->planeDistance}) : Vector3(screen);
    }
    float f = root->scaleFactor();
    if (f <= 0) f = 1;
    // The pivot is in the middle, so local zero is the screen centre: on a 1000 pixel wide screen
    // with f = 2, x 750 becomes (750 - 500) / 2 = 125.
    Vector2 local{(screen.x - Screen::width() * 0.5f) / f, (screen.y - Screen::height() * 0.5f) / f};
    return root->transform()->TransformPoint(local);
}

Vector2 Canvas::WorldToScreen(Vector3 world) const {
    const Canvas* root = rootCanvas();
    if (root->renderMode == RenderMode::WorldSpace) {
        Camera* cam = root->worldCamera() ? root->worldCamera() : Camera::main();
        if (!cam) return Vector2(world);
        Vector3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    float f = root->scaleFactor();
    if (f <= 0) f = 1;
    Vector3 local = root->transform()->InverseTransformPoint(world);
    return {local.x * f + Screen::width() * 0.5f, local.y * f + Screen::height() * 0.5f};
}

std::vector<Canvas*> Canvas::ActiveCanvases() {
    std::vector<Canvas*> out;
    if (!World::HasCurrent()) return out;
    for (GameObject* root : World::Current().roots())
        for (Canvas* c : root->GetComponentsInChildren<Canvas>())
            if (c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

// -- CanvasScaler ----------------------------------------------------------------------------

float CanvasScaler::ScaleFactor(int w, int h) const {
    // Guards the divisions and logarithms below against sizes that have no ratio.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
    // Blend the two axes logarithmically, as width-or-height matching does.
    float lw = std::log2(static_cast<float>(w) / referenceResolution.x);
    float lh = std::log2(static_cast<float>(h) / referenceResolution.y);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    // Blending exponents lets opposite changes cancel: at match 0.5, twice the reference width (lw
    // = 1) and half its height (lh = -1) give 2^0 = 1, where a plain average of 2 and 0.5 would
    // give 1.25.
    return std::pow(2.0f, lw + (lh - lw) * m);
}

void CanvasScaler::Apply() {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt) return;
    float f = ScaleFactor(Screen::width(), Screen::height());
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({Screen::width() / f, Screen::height() / f});
}

void CanvasScaler::Load(const nlohmann::json& d) {
    // Taken only as an array of exactly two elements; otherwise the current resolution stays.
    if (auto it = d.find("referenceResolution"); it != d.end() && it->is_array() && it->size() == 2)
        referenceResolution = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    matchWidthOrHeight = d.value("matchWidthOrHeight", matchWidthOrHeight);
}

} // namespace engine
