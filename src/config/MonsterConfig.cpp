/*
 * Describes a "monsterinfo" record to the table reader: its base, its sheet, its fields with id as
 * the key, and a factory for empty instances. The description is built on first use and shared by
 * every later call.
 */
#include "config/MonsterConfig.h"

const RecordType& MonsterConfig::StaticType() {
    // The list order is the field sequence for reading, so it has to match the order of values in
    // the table file.
    static const RecordType type("MonsterConfig", &ConfigureBaseStruct::StaticType(),
                                 {{"monsterinfo", "Config.xlsx"}},
                                 {
                                     CONFIG_FIELD(MonsterConfig, id, PrimeKeyAttribute{}),
                                     CONFIG_FIELD(MonsterConfig, monsterIconName),
                                     CONFIG_FIELD(MonsterConfig, nextLevelId),
                                     CONFIG_FIELD(MonsterConfig, poolType),
                                     CONFIG_FIELD(MonsterConfig, bloodValue),
                                     CONFIG_FIELD(MonsterConfig, attackType),
                                     CONFIG_FIELD(MonsterConfig, reduceValue),
                                     CONFIG_FIELD(MonsterConfig, dropGold),
                                     CONFIG_FIELD(MonsterConfig, scale),
                                     CONFIG_FIELD(MonsterConfig, iconName),
                                 },
                                 RecordType::FactoryOf<MonsterConfig>());
    return type;
}
