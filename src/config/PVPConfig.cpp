/*
 * Builds the type on first use, with no fields beyond the inherited ones.
 */
#include "config/PVPConfig.h"

const RecordType& PVPConfig::StaticType() {
    static const RecordType type("PVPConfig", &BossConfig::StaticType(), {{"pvplevel", "Config.xlsx"}}, {},
                                 RecordType::FactoryOf<PVPConfig>());
    return type;
}
