#pragma once
// One line-up of a player-versus-player match ("pvplevel"), keyed by a line-up
// number; it has exactly the fields of a level line-up.

#include "config/BossConfig.h"

class PVPConfig : public BossConfig {
public:
    const RecordType& GetType() const override { return StaticType(); }
    static const RecordType& StaticType();
};
