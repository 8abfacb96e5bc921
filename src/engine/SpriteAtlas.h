#pragma once
// A sprite atlas: one texture image plus an index of named regions. Loaded as the
// configuration asset "<path>.asset.json":
//   { "texture": "Atlas/Game.png", "pixelsPerUnit": 100,
//     "sprites": [ {"name": "GA_Bloodred_001", "rect": [x, y, w, h], "pivot": [0.5, 0.5],
//                   "border": [left, bottom, right, top], "color": [r, g, b, a]} ] }
// ("color" is the placeholder tint the renderer may use when the image is missing.)

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Resources.h"
#include "engine/Sprite.h"

namespace engine {

class SpriteAtlas : public ScriptableAsset {
public:
    /// The atlas at the resource path (cached per world), or null.
    static SpriteAtlas* Load(std::string_view path);

    const std::string& texturePath() const { return texturePath_; }
    int spriteCount() const { return static_cast<int>(sprites_.size()); }
    /// The sprite of that name, or null.
    std::shared_ptr<Sprite> GetSprite(std::string_view name) const;
    std::vector<std::shared_ptr<Sprite>> GetSprites() const;

    void LoadFromJson(const nlohmann::json& data) override;

private:
    std::string texturePath_;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
    std::vector<std::string> order_; // index order
};

} // namespace engine
