#pragma once
// One scene backdrop and the bonus it shows ("platform").

#include <cstdint>
#include <string>
#include <vector>

#include "config/ConfigureBaseStruct.h"

class SceneConfig : public ConfigureBaseStruct {
public:
    int32_t sceneId = 0;
    std::string templatePath;   ///< backdrop template below "Prefabs/Scenes/"
    std::string sceneIcon;      ///< sprite in the atlas "Scenes"
    std::string sceneName;      ///< display name
    int32_t attributeType = 0;  ///< bonus shown: 0 none, 1 gold drop, 2 health, 3 attack
    int32_t attributeValue = 0; ///< bonus size in percent, as shown
    const RecordType& GetType() const override { return StaticType(); }
    static const RecordType& StaticType();
};
