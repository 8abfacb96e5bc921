#pragma once
// One tip text of the main game screen ("dialog").

#include <cstdint>
#include <string>
#include <vector>

#include "config/ConfigureBaseStruct.h"

class TipConfig : public ConfigureBaseStruct {
public:
    int32_t id = 0;
    std::string tip;  ///< the text shown
    int32_t type = 0; ///< tip group 1, 2 or 3
    const RecordType& GetType() const override { return StaticType(); }
    static const RecordType& StaticType();
};
