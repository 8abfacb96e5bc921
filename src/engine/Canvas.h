#pragma once
// A UI canvas root and its scaler (reference resolution, width-or-height match).

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Canvas : public ComponentOf<Canvas, Behaviour> {
public:
    static constexpr const char* kTypeName = "Canvas";
    /// Draw order between canvases: higher draws on top.
    int sortingOrder = 0;
    void Load(const nlohmann::json& data) override;
};

class CanvasScaler : public ComponentOf<CanvasScaler, Behaviour> {
public:
    static constexpr const char* kTypeName = "CanvasScaler";

    Vector2 referenceResolution{1080, 2340};
    /// 0 scales with the screen width, 1 with the height.
    float matchWidthOrHeight = 0;

    /// The factor from canvas units to screen pixels for a screen size.
    float ScaleFactor(int screenWidth, int screenHeight) const;
    /// Sizes the canvas rectangle to the screen in canvas units.
    void Apply();

    void Load(const nlohmann::json& data) override;

protected:
    void Awake() override { Apply(); }
};

} // namespace engine
