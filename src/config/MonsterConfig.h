#pragma once
// One unit type of either side ("monsterinfo").

#include <cstdint>
#include <string>
#include <vector>

#include "config/ConfigureBaseStruct.h"

class MonsterConfig : public ConfigureBaseStruct {
public:
    int32_t id = 0;              ///< 1-50 dragons, 51-100 warriors, above 100 opponents
    std::string monsterIconName; ///< display name in the unit screens
    int32_t nextLevelId = 0;     ///< the unit a merge of two produces; -1 at the top level
    std::string poolType;        ///< name of the PoolType member that supplies the scene object
    int32_t bloodValue = 0;      ///< health
    int32_t attackType = 0;      ///< 1 melee (dragons), 2 ranged (warriors, arrows)
    int32_t reduceValue = 0;     ///< damage per attack
    int32_t dropGold = 0;        ///< gold paid for each hit this unit takes from the player
    float scale = 0;             ///< uniform scale of the scene object
    std::string iconName;        ///< sprite in the atlas "Monsters"
    const RecordType& GetType() const override { return StaticType(); }
    static const RecordType& StaticType();
};
