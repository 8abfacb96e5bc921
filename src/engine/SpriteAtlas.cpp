/*
 * Turns an atlas's JSON into sprites and serves them by name. LoadFromJson stamps the atlas's
 * texture path and pixels per unit on each sprite it builds, then files it in a name map and
 * records the name in a separate order list. GetSprite reads the map alone. GetSprites walks the
 * list and looks each name up, so a name may stand in the list only if the map holds it.
 */
#include "engine/SpriteAtlas.h"

#include <nlohmann/json.hpp>

#include "engine/Debug.h"

namespace engine {

SpriteAtlas* SpriteAtlas::Load(std::string_view path) {
    return Resources::LoadAsset<SpriteAtlas>(path);
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Sprite>> SpriteAtlas::GetSprites() const {
    std::vector<std::shared_ptr<Sprite>> out;
    for (const auto& n : order_)
        out.push_back(sprites_.at(n));
    return out;
}

void SpriteAtlas::LoadFromJson(const nlohmann::json& d) {
    texturePath_ = d.value("texture", std::string());
    float ppu = d.value("pixelsPerUnit", 100.0f);
    for (const auto& s : d.value("sprites", nlohmann::json::array())) {
        std::string n = s.value("name", std::string());
        auto r = s.value("rect", nlohmann::json::array());
        // An entry without a name or a four-element rect is logged and skipped; the entries after
        // it still load.
        if (n.empty() || !r.is_array() || r.size() != 4) {
            Debug::LogError("bad sprite entry in atlas " + name() + ": " + s.dump());
            continue;
        }
        auto sprite = Sprite::Create(
            n, texturePath_, {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()});
        sprite->pixelsPerUnit = ppu;
        if (auto p = s.value("pivot", nlohmann::json()); p.is_array() && p.size() == 2)
            sprite->pivot = {p[0].get<float>(), p[1].get<float>()};
        if (auto b = s.value("border", nlohmann::json()); b.is_array() && b.size() == 4)
            sprite->border = {b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>()};
        if (auto c = s.value("color", nlohmann::json()); c.is_array() && c.size() >= 3)
            sprite->tint = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                            c.size() > 3 ? c[3].get<float>() : 1.0f};
        // A repeated name replaces the earlier sprite but keeps its first place, so GetSprites
        // returns it once.
        if (!sprites_.count(n)) order_.push_back(n);
        sprites_[n] = std::move(sprite);
    }
}

} // namespace engine
