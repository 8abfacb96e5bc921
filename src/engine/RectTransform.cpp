/*
 * Converts between screen pixels and points on a UI rectangle. The tests build on each other: a
 * pixel becomes a ray, the ray meets the rectangle's plane, the hit is taken into local space, and
 * there it is compared with the rectangle's bounds. A failed step returns false up the chain.
 */
#include "engine/RectTransform.h"

#include <cmath>

#include "engine/Camera.h"

namespace engine {

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 worldPoint) {
    if (!camera) return {worldPoint.x, worldPoint.y};
    Vector3 s = camera->WorldToScreenPoint(worldPoint);
    return {s.x, s.y};
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector3& worldPoint) {
    worldPoint = {};
    if (!rect) return false;
    Vector3 origin, direction;
    if (camera) {
        // Two points along the pixel's line of sight give the ray without the projection.
        origin = camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, camera->nearClipPlane});
        direction =
            (camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, camera->nearClipPlane + 1}) - origin)
                .normalized();
    } else {
        origin = {screenPoint.x, screenPoint.y, 0};
        direction = Vector3::forward();
    }
    Vector3 normal = rect->rotation() * Vector3::forward();
    float denom = Vector3::Dot(direction, normal);
    // A ray almost parallel to the plane has no usable hit, and dividing by this value would blow
    // up; worldPoint stays zero.
    if (std::fabs(denom) < 1e-6f) return false;
    // Without a camera, pixel (200, 100) on an unrotated rectangle at z = 5 gives the point (200,
    // 100, 5).
    float t = Vector3::Dot(rect->position() - origin, normal) / denom;
    worldPoint = origin + direction * t;
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector2& localPoint) {
    localPoint = {};
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    Vector3 local = rect->InverseTransformPoint(world);
    localPoint = {local.x, local.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                                        const Camera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
    Rect r = rect->rect();
    // All four edges count as inside, so a pixel on the border shared by two rectangles hits both.
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

} // namespace engine
