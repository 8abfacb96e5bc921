/*
 * Converts points between world space, a 0..1 viewport and screen pixels, and picks the scene's
 * main camera. The pixel conversions only scale by the screen size and leave the projection to the
 * viewport pair. Both directions take the view size from HalfExtents, so a change to the
 * projection has to keep the two viewport methods inverse to each other.
 */
#include "engine/Camera.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/JsonValue.h"
#include "engine/Physics.h"
#include "engine/World.h"

namespace engine {

void Camera::Load(const nlohmann::json& d) {
    orthographic = d.value("orthographic", orthographic);
    orthographicSize = d.value("orthographicSize", orthographicSize);
    fieldOfView = d.value("fieldOfView", fieldOfView);
    nearClipPlane = d.value("near", nearClipPlane);
    farClipPlane = d.value("far", farClipPlane);
    depth = d.value("depth", depth);
    cullingMask = JsonInt(d, "cullingMask", cullingMask);
    isMainCamera = d.value("main", isMainCamera);
    // Alpha is optional and becomes 1 when three numbers are given; a shorter array or another
    // type keeps the current colour.
    if (auto it = d.find("background"); it != d.end() && it->is_array() && it->size() >= 3)
        backgroundColor = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                           it->size() > 3 ? (*it)[3].get<float>() : 1.0f};
}

// -- viewport ------------------------------------------------------------------------------

int Camera::pixelWidth() const {
    // Falls back to 1, as the height does, so that aspect and the pixel conversions never divide
    // by zero.
    return Screen::width() > 0 ? Screen::width() : 1;
}
int Camera::pixelHeight() const {
    return Screen::height() > 0 ? Screen::height() : 1;
}
float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Vector2 Camera::HalfExtents() const {
    // For perspective this is the half height at depth 1: a 60 degree field of view gives tan(30
    // degrees), about 0.577, which callers then combine with the depth.
    float halfH = orthographic ? orthographicSize : std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    return {halfH * aspect(), halfH};
}

// -- conversions -----------------------------------------------------------------------------

Vector3 Camera::WorldToViewportPoint(Vector3 p) const {
    Transform* t = transform();
    Vector3 local = t ? t->rotation().Inverse() * (p - t->position()) : p;
    Vector2 half = HalfExtents();
    float sx = local.x, sy = local.y;
    if (!orthographic) {
        // Points on the camera plane have no projection; keep them finite.
        float z = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
        sx /= z;
        sy /= z;
    }
    // Maps -half..half to 0..1. With orthographic size 5 and aspect 2 the half width is 10, so
    // local x 5 gives 5 / 10 * 0.5 + 0.5 = 0.75. The z stays the signed depth, which the inverse
    // needs.
    return {sx / half.x * 0.5f + 0.5f, sy / half.y * 0.5f + 0.5f, local.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    Vector2 half = HalfExtents();
    float x = (v.x - 0.5f) * 2 * half.x, y = (v.y - 0.5f) * 2 * half.y;
    if (!orthographic) {
        x *= v.z;
        y *= v.z;
    }
    Vector3 local{x, y, v.z};
    Transform* t = transform();
    return t ? t->position() + t->rotation() * local : local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 p) const {
    Vector3 v = WorldToViewportPoint(p);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    return ViewportToWorldPoint(
        {s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z});
}

Ray Camera::ScreenPointToRay(Vector3 s) const {
    Vector3 origin = ScreenToWorldPoint({s.x, s.y, nearClipPlane});
    Vector3 dir;
    if (orthographic) {
        Transform* t = transform();
        dir = t ? t->forward() : Vector3::forward();
    } else {
        // Two points under the same pixel, one unit of depth apart, span the ray.
        dir = (ScreenToWorldPoint({s.x, s.y, nearClipPlane + 1}) - origin).normalized();
    }
    return Ray{origin, dir};
}

Camera* Camera::main() {
    if (!World::HasCurrent()) return nullptr;
    Camera* first = nullptr;
    for (GameObject* root : World::Current().roots())
        for (Camera* c : root->GetComponentsInChildren<Camera>()) {
            // Tested before the main flag, so a disabled main camera gives way to another active
            // one.
            if (!c->isActiveAndEnabled()) continue;
            if (c->isMainCamera) return c;
            if (!first) first = c;
        }
    return first;
}

} // namespace engine
