#pragma once
// A named region of a texture image, as sprite atlases hand them out.

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Sprite : public Object {
public:
    /// Image file of the texture, relative to the resources root.
    std::string texturePath;
    /// Region in texture pixels (origin bottom-left).
    Rect rect;
    /// Pivot in the region, 0..1.
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    /// Nine-slice borders in texture pixels: left, bottom, right, top (all 0: none).
    Vector4 border{};
    /// Fallback colour the renderer uses when the texture is a placeholder.
    Color tint = Color::white();

    static std::shared_ptr<Sprite> Create(std::string name, std::string texturePath, Rect rect) {
        auto s = std::make_shared<Sprite>();
        s->SetName(std::move(name));
        s->texturePath = std::move(texturePath);
        s->rect = rect;
        return s;
    }
};

} // namespace engine
