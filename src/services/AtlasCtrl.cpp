#include "services/AtlasCtrl.h"

#include "engine/Debug.h"
#include "engine/Image.h"

void AtlasCtrl::Init() {
    engine::Image::SetSpriteResolver([](const std::string& atlas, const std::string& name) {
        return AtlasCtrl::Instance()->LoadSprite(atlas, name);
    });
}

std::shared_ptr<engine::Sprite> AtlasCtrl::LoadSprite(std::string_view atlasName, std::string_view imgName) {
    auto it = spriteDic.find(atlasName);
    // Not asked for yet, or its atlas went with the resources cache: load (again).
    if (it == spriteDic.end() || (!it->second.missing && !it->second.atlas.Get())) {
        LoadSpriteByAtlasName(atlasName);
        it = spriteDic.find(atlasName);
    }
    engine::SpriteAtlas* atlas = it->second.atlas.Get();
    return atlas ? atlas->GetSprite(imgName) : nullptr;
}

void AtlasCtrl::LoadSpriteByAtlasName(std::string_view atlasName) {
    std::string path = "Atlas/" + std::string(atlasName);
    engine::SpriteAtlas* atlas = engine::SpriteAtlas::Load(path);
    // The atlas names are fixed in code, so a missing one is a packaging fault.
    if (!atlas) engine::Debug::LogError("the atlas is not exist" + path);
    spriteDic[std::string(atlasName)] = Entry{engine::Handle<engine::SpriteAtlas>(atlas), atlas == nullptr};
}
