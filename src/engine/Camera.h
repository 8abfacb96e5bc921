#pragma once
// A camera: projection settings and viewport. Point conversions live with the
// battlefield services.

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Camera : public ComponentOf<Camera, Behaviour> {
public:
    static constexpr const char* kTypeName = "Camera";

    bool orthographic = false;
    float orthographicSize = 5;
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    int cullingMask = -1;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

    void Load(const nlohmann::json& data) override;
};

} // namespace engine
