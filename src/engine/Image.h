#pragma once
// UI graphics: the base of everything a canvas draws (colour, material, raycast
// target) and the image, which draws a sprite, optionally filled to a fraction.
//
// Everything the renderer needs is data on the component: sprite (or the designer's
// atlas and sprite names), colour, type, fill method, origin and amount, material.
//
// Prefab entry:
//   { "type": "Image", "color": [1,1,1,1], "raycastTarget": true, "enabled": true,
//     "sprite": { "atlas": "Game", "name": "Btn_001" }, "imageType": "Filled",
//     "fillMethod": "Horizontal", "fillOrigin": 0, "fillAmount": 1,
//     "preserveAspect": false, "material": "Materials/HoleRect" }

#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Sprite.h"

namespace engine {

class Canvas;
class RectTransform;

/// Base of UI components that draw into a canvas rectangle.
class Graphic : public Behaviour {
public:
    Graphic() = default;
    Graphic(const Graphic&) = default;

    // -- look ------------------------------------------------------------------------------
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    /// The material drawn with; null means the renderer's default UI material.
    const std::shared_ptr<Material>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }
    /// Whether pointer raycasts can hit this graphic.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value) { raycastTarget_ = value; }

    // -- placement -------------------------------------------------------------------------
    RectTransform* rectTransform() const;
    /// The nearest canvas at or above this object; null outside any canvas.
    Canvas* canvas() const;
    /// Whether the screen pixel falls inside this graphic's rectangle.
    bool ContainsScreenPoint(Vector2 screenPoint) const;

protected:
    /// Reads colour, material, raycast target and enabled flag.
    void LoadGraphic(const nlohmann::json& data);

private:
    Color color_ = Color::white();
    std::shared_ptr<Material> material_;
    bool raycastTarget_ = true;
};

class Image : public ComponentOf<Image, Graphic> {
public:
    static constexpr const char* kTypeName = "Image";
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    /// Finds a sprite by atlas and sprite name. Without one installed, the atlas asset
    /// "Atlas/<atlas>" is asked.
    using SpriteResolver =
        std::function<std::shared_ptr<Sprite>(const std::string& atlas, const std::string& name)>;

    // -- sprite ----------------------------------------------------------------------------
    /// The sprite drawn; a designer reference is resolved on first use.
    const std::shared_ptr<Sprite>& sprite() const;
    void SetSprite(std::shared_ptr<Sprite> sprite);
    /// The designer's sprite reference as written in the prefab (empty when set in code).
    const std::string& spriteAtlas() const { return spriteAtlas_; }
    const std::string& spriteName() const { return spriteName_; }
    /// Sizes the rectangle to the sprite's pixel size; nothing without a sprite.
    void SetNativeSize();
    static void SetSpriteResolver(SpriteResolver resolver);

    // -- fill ------------------------------------------------------------------------------
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Which edge (or corner, for radial fills) the fill starts from.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float fillAmount() const { return fillAmount_; }
    /// Clamped to 0..1.
    void SetFillAmount(float amount);

    void Load(const nlohmann::json& data) override;

private:
    mutable std::shared_ptr<Sprite> sprite_;
    std::string spriteAtlas_, spriteName_;
    mutable bool spriteResolved_ = true; // false while a designer reference waits
    float fillAmount_ = 1;
};

} // namespace engine
