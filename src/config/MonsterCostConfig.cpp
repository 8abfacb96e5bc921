/*
 * Describes a "cost" record, an int key followed by two float prices, in one static object that
 * every caller shares; the field order has to match the table file.
 */
#include "config/MonsterCostConfig.h"

const RecordType& MonsterCostConfig::StaticType() {
    static const RecordType type("MonsterCostConfig", &ConfigureBaseStruct::StaticType(),
                                 {{"cost", "Config.xlsx"}},
                                 {
                                     CONFIG_FIELD(MonsterCostConfig, levelId, PrimeKeyAttribute{}),
                                     CONFIG_FIELD(MonsterCostConfig, attackCost),
                                     CONFIG_FIELD(MonsterCostConfig, longCost),
                                 },
                                 RecordType::FactoryOf<MonsterCostConfig>());
    return type;
}
