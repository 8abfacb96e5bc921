#pragma once
// A camera: projection settings, the full-screen viewport and the point conversions
// between world space and screen pixels (origin bottom-left, z = depth along the
// camera's forward axis in world units).

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct Ray;

class Camera : public ComponentOf<Camera, Behaviour> {
public:
    static constexpr const char* kTypeName = "Camera";

    bool orthographic = false;
    float orthographicSize = 5; // half the view height in world units
    float fieldOfView = 60;     // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    int cullingMask = -1;
    /// The camera that Camera::main() answers ("main": true in a prefab).
    bool isMainCamera = false;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

    // -- viewport ------------------------------------------------------------------------
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // -- conversions ---------------------------------------------------------------------
    /// World point -> (pixel x, pixel y, depth in front of the camera).
    Vector3 WorldToScreenPoint(Vector3 position) const;
    /// (pixel x, pixel y, depth) -> world point.
    Vector3 ScreenToWorldPoint(Vector3 position) const;
    /// World point -> (0..1, 0..1, depth).
    Vector3 WorldToViewportPoint(Vector3 position) const;
    Vector3 ViewportToWorldPoint(Vector3 position) const;
    /// A ray from the near plane through the pixel; direction normalised.
    Ray ScreenPointToRay(Vector3 position) const;

    /// The first active camera marked as main, else the first active camera.
    static Camera* main();

    void Load(const nlohmann::json& data) override;

private:
    /// Half extents of the view at depth 1 (perspective) or of the view (orthographic).
    Vector2 HalfExtents() const;
};

} // namespace engine
