#pragma once
// UI sprites by atlas name and sprite name; atlases are loaded from "Atlas/<name>"
// once and kept until Dispose. Also answers the designer sprite references of images.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/Singleton.h"
#include "engine/Sprite.h"
#include "engine/SpriteAtlas.h"

class AtlasCtrl : public Singleton<AtlasCtrl> {
public:
    /// Installs itself as the images' sprite resolver.
    void Init() override;
    /// The named sprite of the atlas, loading the atlas first if needed; null when the
    /// atlas or the sprite does not exist.
    std::shared_ptr<engine::Sprite> LoadSprite(std::string_view atlasName, std::string_view imgName);
    /// Loads "Atlas/<atlasName>" and stores it, replacing an earlier entry.
    void LoadSpriteByAtlasName(std::string_view atlasName);
    void Dispose() override { spriteDic.clear(); }

    bool HasAtlas(std::string_view atlasName) const { return spriteDic.find(atlasName) != spriteDic.end(); }

private:
    struct Entry {
        engine::Handle<engine::SpriteAtlas> atlas; // the resources cache owns the atlas
        bool missing = false;                      // looked for and not found
    };
    std::map<std::string, Entry, std::less<>> spriteDic;
};
