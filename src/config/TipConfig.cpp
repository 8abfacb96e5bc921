/*
 * Describes the tip record for table reading and writing, built once on first use.
 */
#include "config/TipConfig.h"

const RecordType& TipConfig::StaticType() {
    // The listed order is the stored order: id, then tip, then type.
    static const RecordType type("TipConfig", &ConfigureBaseStruct::StaticType(), {{"dialog", "Config.xlsx"}},
                                 {
                                     CONFIG_FIELD(TipConfig, id, PrimeKeyAttribute{}),
                                     CONFIG_FIELD(TipConfig, tip),
                                     CONFIG_FIELD(TipConfig, type),
                                 },
                                 RecordType::FactoryOf<TipConfig>());
    return type;
}
