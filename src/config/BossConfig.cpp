/*
 * Builds, once on first call, the shared description of a "pvelevel" record: an int key and an int
 * array that carries a size attribute of 15.
 */
#include "config/BossConfig.h"

const RecordType& BossConfig::StaticType() {
    static const RecordType type("BossConfig", &ConfigureBaseStruct::StaticType(),
                                 {{"pvelevel", "Config.xlsx"}},
                                 {
                                     CONFIG_FIELD(BossConfig, levelId, PrimeKeyAttribute{}),
                                     CONFIG_FIELD(BossConfig, bossArr, ArraySizeAttribute{15}),
                                 },
                                 RecordType::FactoryOf<BossConfig>());
    return type;
}
