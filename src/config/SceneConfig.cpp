/*
 * Describes the scene record to the table reader and writer. The description is built on the first
 * call and shared afterwards.
 */
#include "config/SceneConfig.h"

const RecordType& SceneConfig::StaticType() {
    // The base contributes no fields, so sceneId is read first and attributeValue last. This order
    // must match the columns of the stored table.
    static const RecordType type("SceneConfig", &ConfigureBaseStruct::StaticType(),
                                 {{"platform", "Config.xlsx"}},
                                 {
                                     CONFIG_FIELD(SceneConfig, sceneId, PrimeKeyAttribute{}),
                                     CONFIG_FIELD(SceneConfig, templatePath),
                                     CONFIG_FIELD(SceneConfig, sceneIcon),
                                     CONFIG_FIELD(SceneConfig, sceneName),
                                     CONFIG_FIELD(SceneConfig, attributeType),
                                     CONFIG_FIELD(SceneConfig, attributeValue),
                                 },
                                 RecordType::FactoryOf<SceneConfig>());
    return type;
}
