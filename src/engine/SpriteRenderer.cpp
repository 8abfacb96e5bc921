/*
 * Reads a sprite renderer's prefab properties from JSON, resolving the sprite through its atlas; a
 * property the JSON leaves out keeps its current value.
 */
#include "engine/SpriteRenderer.h"

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/JsonValue.h"
#include "engine/SpriteAtlas.h"

namespace engine {

void SpriteRenderer::Load(const nlohmann::json& d) {
    std::string atlas = d.value("atlas", std::string()), name = d.value("sprite", std::string());
    // A lookup needs both names; with either missing the current sprite stays. A lookup that fails
    // sets the sprite to null and logs an error.
    if (!atlas.empty() && !name.empty()) {
        SpriteAtlas* a = SpriteAtlas::Load("Atlas/" + atlas);
        sprite = a ? a->GetSprite(name) : nullptr;
        if (!sprite) Debug::LogError("sprite not found: " + atlas + "/" + name);
    }
    // Alpha is optional: [1, 0, 0] gives the opaque (1, 0, 0, 1).
    if (auto c = d.value("color", nlohmann::json()); c.is_array() && c.size() >= 3)
        color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                 c.size() > 3 ? c[3].get<float>() : 1.0f};
    if (auto s = d.value("size", nlohmann::json()); s.is_array() && s.size() == 2)
        size = {s[0].get<float>(), s[1].get<float>()};
    if (auto s = d.value("tileSize", nlohmann::json()); s.is_array() && s.size() == 2)
        tileSize = {s[0].get<float>(), s[1].get<float>()};
    flipX = d.value("flipX", flipX);
    flipY = d.value("flipY", flipY);
    billboard = d.value("billboard", billboard);
    sortingOrder = JsonInt(d, "sortingOrder", sortingOrder);
    enabled = d.value("enabled", enabled);
}

} // namespace engine
