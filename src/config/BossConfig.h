#pragma once
// The opponents' line-up of one campaign level ("pvelevel").

#include <cstdint>
#include <string>
#include <vector>

#include "config/ConfigureBaseStruct.h"

class BossConfig : public ConfigureBaseStruct {
public:
    int32_t levelId = 0;          ///< player level
    std::vector<int32_t> bossArr; ///< unit id per spawn point in order, -1 for an empty one
    const RecordType& GetType() const override { return StaticType(); }
    static const RecordType& StaticType();
};
