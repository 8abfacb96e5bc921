#pragma once
// Prices of the two purchase buttons at one purchase level ("cost").

#include <cstdint>
#include <string>
#include <vector>

#include "config/ConfigureBaseStruct.h"

class MonsterCostConfig : public ConfigureBaseStruct {
public:
    int32_t levelId = 0;  ///< purchase level, 1 to 60
    float attackCost = 0; ///< gold price of a dragon at this purchase level
    float longCost = 0;   ///< gold price of a warrior at this purchase level
    const RecordType& GetType() const override { return StaticType(); }
    static const RecordType& StaticType();
};
