#pragma once
// A sprite drawn in the scene: the battlefield's units, arrows and backdrops. The front
// end draws it through the scene camera, tinted, at its world size (the sprite's size
// in units unless a size is given), facing the camera when billboarded.

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Sprite.h"

namespace engine {

class SpriteRenderer : public ComponentOf<SpriteRenderer, Component> {
public:
    static constexpr const char* kTypeName = "SpriteRenderer";

    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
    bool billboard = true;
    bool enabled = true;
    int sortingOrder = 0;
    /// World size; zero means the sprite's own size (pixels / pixelsPerUnit).
    Vector2 size{};
    /// World size of one copy of an image that tiles (grounds); zero stretches one copy
    /// over the whole size.
    Vector2 tileSize{};

    /// Prefab properties: "atlas" and "sprite" (looked up in "Atlas/<atlas>"), "color",
    /// "flipX", "flipY", "billboard", "sortingOrder", "size", "tileSize", "enabled".
    void Load(const nlohmann::json& data) override;
};

} // namespace engine
