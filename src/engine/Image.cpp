/*
 * Tests whether graphics cover a screen point, and loads and sizes images. Load stores a sprite's
 * atlas and name without fetching it; the first call to sprite() looks it up, through the world's
 * resolver if one is set and otherwise from the atlas, and keeps the result. SetSprite bypasses
 * that lookup.
 */
#include "engine/Image.h"

#include <nlohmann/json.hpp>

#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/SpriteAtlas.h"
#include "engine/World.h"

namespace engine {

namespace {

/// The sprite resolver of one world (atlases are per world too).
struct ImageServices : WorldService {
    Image::SpriteResolver resolver;
};

// A name's position in the list becomes the enum value, so the list must follow the enum's order:
// "Tiled" is third among the image types and gives 2. Integers are cast as they stand; an unknown
// name or another JSON type keeps the current value.
template <class E>
E ReadEnum(const nlohmann::json& d, const char* key, E current, std::initializer_list<const char*> names) {
    auto it = d.find(key);
    if (it == d.end()) return current;
    if (it->is_number_integer()) return static_cast<E>(it->get<int>());
    if (it->is_string()) {
        int i = 0;
        for (const char* n : names) {
            if (*it == n) return static_cast<E>(i);
            ++i;
        }
    }
    return current;
}

} // namespace

// -- Graphic -------------------------------------------------------------------------------

RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

// Finds the nearest enabled canvas at or above the object; a disabled one is passed over and the
// search goes on upwards.
Canvas* Graphic::canvas() const {
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return c;
    return nullptr;
}

bool Graphic::ContainsScreenPoint(Vector2 screenPoint) const {
    RectTransform* rt = rectTransform();
    Canvas* c = canvas();
    if (!rt || !c) return false;
    // Scaled to nothing (a popped-away bubble, a hidden button) it covers no point; the
    // inverse transform would map every point onto its pivot.
    Vector3 scale = rt->lossyScale();
    if (scale.x == 0 || scale.y == 0) return false;
    // Going through world space into local space lets the test allow for rotation and scale. Edges
    // count as inside: with x = -50 and width 100, both -50 and 50 hit.
    Vector3 local = rt->InverseTransformPoint(c->ScreenToWorld(screenPoint));
    Rect r = rt->rect();
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

void Graphic::LoadGraphic(const nlohmann::json& d) {
    // Three numbers give an opaque colour; a shorter array is ignored. Absent keys keep their
    // present values.
    if (auto it = d.find("color"); it != d.end() && it->is_array() && it->size() >= 3)
        color_ = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                  it->size() > 3 ? (*it)[3].get<float>() : 1.0f};
    raycastTarget_ = d.value("raycastTarget", raycastTarget_);
    if (auto it = d.find("material"); it != d.end() && it->is_string() && !it->get<std::string>().empty()) {
        std::string path = it->get<std::string>();
        material_ = Material::Load(path);
        if (!material_) Debug::LogError("the material is missing: " + path);
    }
    SetEnabled(d.value("enabled", enabled()));
}

// -- Image ----------------------------------------------------------------------------------

const std::shared_ptr<Sprite>& Image::sprite() const {
    if (!spriteResolved_ && World::HasCurrent()) {
        // Set before the lookup, so a sprite that is not found is not searched for on each call.
        // Without a current world the flag stays clear and a later call tries again.
        spriteResolved_ = true;
        auto* services = World::Current().FindService<ImageServices>();
        // A resolver replaces the atlas lookup entirely: if it returns null, the atlas is not
        // tried.
        if (services && services->resolver) {
            sprite_ = services->resolver(spriteAtlas_, spriteName_);
        } else if (SpriteAtlas* atlas = SpriteAtlas::Load("Atlas/" + spriteAtlas_)) {
            sprite_ = atlas->GetSprite(spriteName_);
        }
    }
    return sprite_;
}

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    // Marks even a null sprite as resolved; otherwise sprite() would run a lookup and could
    // overwrite it.
    spriteResolved_ = true;
    spriteAtlas_.clear();
    spriteName_ = sprite_ ? sprite_->name() : std::string();
}

void Image::SetSpriteResolver(SpriteResolver resolver) {
    World::Current().GetService<ImageServices>().resolver = std::move(resolver);
}

void Image::SetNativeSize() {
    const auto& s = sprite();
    RectTransform* rt = rectTransform();
    if (!s || !rt) return;
    // A sprite's pixels map to canvas units at the reference 100 pixels per unit.
    float scale = s->pixelsPerUnit > 0 ? 100.0f / s->pixelsPerUnit : 1.0f;
    // With both anchors at one point, the size delta is the full size instead of an addition to
    // the parent's span. A sprite 64 pixels wide at 200 pixels per unit becomes 64 * 0.5 = 32
    // units wide.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({s->rect.width * scale, s->rect.height * scale});
}

void Image::SetFillAmount(float amount) {
    fillAmount_ = Mathf::Clamp01(amount);
}

void Image::Load(const nlohmann::json& d) {
    LoadGraphic(d);
    type = ReadEnum(d, "imageType", type, {"Simple", "Sliced", "Tiled", "Filled"});
    fillMethod = ReadEnum(d, "fillMethod", fillMethod,
                          {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"});
    fillOrigin = d.value("fillOrigin", fillOrigin);
    fillClockwise = d.value("fillClockwise", fillClockwise);
    preserveAspect = d.value("preserveAspect", preserveAspect);
    SetFillAmount(d.value("fillAmount", fillAmount_));
    if (auto it = d.find("sprite"); it != d.end() && it->is_object()) {
        spriteAtlas_ = it->value("atlas", std::string());
        spriteName_ = it->value("name", std::string());
        sprite_.reset();
        // Without a name there is nothing to look up, so the empty sprite counts as final. With
        // one, the next sprite() call fetches it.
        spriteResolved_ = spriteName_.empty();
    }
}

} // namespace engine
