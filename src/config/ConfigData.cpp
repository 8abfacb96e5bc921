/*
 * Keeps typed copies of the decoded tables and answers lookups from them. Init empties the maps
 * and registers each record type with ConfigureManager, which calls the matching handler once that
 * table is available. The handler refills its map through CopyTable, and the queries then read it
 * by key or in table order. Records are shared with the manager's tables, not duplicated.
 */
#include "config/ConfigData.h"

#include "engine/Random.h"

namespace {

// Refills a typed map from a decoded table. Clearing first means a second delivery replaces the
// old records instead of mixing with them, and walking the table in order keeps file order in the
// result.
template <class T>
void CopyTable(const ConfigTable& dic, ConfigData::Dic<T>& out) {
    out.clear();
    for (const auto& [key, record] : dic) {
        const int32_t* id = std::get_if<int32_t>(&key);
        // The cast shares ownership of the same record, so it stays alive here even after the
        // manager drops its table. It gives null when the record is not a T.
        auto typed = std::dynamic_pointer_cast<const T>(record);
        // A record with a string key or of another type is skipped silently, so the map can be
        // smaller than the table.
        if (id && typed) out.Set(*id, std::move(typed));
    }
}

// Find returns a pointer to the stored shared_ptr. Copying it out gives the caller its own share
// in the record, which outlasts a later clear of the map.
template <class T>
std::shared_ptr<const T> Lookup(const ConfigData::Dic<T>& dic, int key) {
    const auto* found = dic.Find(key);
    return found ? *found : nullptr;
}

template <class T>
std::vector<std::shared_ptr<const T>> All(const ConfigData::Dic<T>& dic) {
    std::vector<std::shared_ptr<const T>> out;
    out.reserve(dic.size());
    for (const auto& entry : dic)
        out.push_back(entry.second);
    return out;
}

} // namespace

const std::array<const RecordType*, 6>& ConfigData::RecordTypes() {
    static const std::array<const RecordType*, 6> types{
        &BossConfig::StaticType(),  &MonsterConfig::StaticType(), &MonsterCostConfig::StaticType(),
        &SceneConfig::StaticType(), &TipConfig::StaticType(),     &PVPConfig::StaticType(),
    };
    return types;
}

void ConfigData::Init() {
    // Clear before registering: a table the manager already keeps is delivered inside
    // RegisterConfigure, and clearing afterwards would empty the map just filled.
    bossDic.clear();
    monsterDic.clear();
    costConfigDic.clear();
    sceneConfigDic.clear();
    tipConfigDic.clear();
    pvpConfigDic.clear();
    auto* manager = ConfigureManager::Instance();
    manager->RegisterConfigure(BossConfig::StaticType(),
                               ConfigCallBack::Bind(this, &ConfigData::OnHandleBossConfig));
    manager->RegisterConfigure(MonsterConfig::StaticType(),
                               ConfigCallBack::Bind(this, &ConfigData::OnHandleMonsterConfig));
    manager->RegisterConfigure(MonsterCostConfig::StaticType(),
                               ConfigCallBack::Bind(this, &ConfigData::OnHandleMonsterCostConfig));
    manager->RegisterConfigure(SceneConfig::StaticType(),
                               ConfigCallBack::Bind(this, &ConfigData::OnHandleSceneConfig));
    manager->RegisterConfigure(TipConfig::StaticType(),
                               ConfigCallBack::Bind(this, &ConfigData::OnHandleTipConfig));
    manager->RegisterConfigure(PVPConfig::StaticType(),
                               ConfigCallBack::Bind(this, &ConfigData::OnHandlePVPConfig));
}

void ConfigData::Dispose() {
    bossDic.clear();
    monsterDic.clear();
    costConfigDic.clear();
    sceneConfigDic.clear();
    tipConfigDic.clear();
}

void ConfigData::OnHandleBossConfig(const ConfigTable& dic) {
    CopyTable(dic, bossDic);
}
void ConfigData::OnHandleMonsterConfig(const ConfigTable& dic) {
    CopyTable(dic, monsterDic);
}
void ConfigData::OnHandleMonsterCostConfig(const ConfigTable& dic) {
    CopyTable(dic, costConfigDic);
}
void ConfigData::OnHandleSceneConfig(const ConfigTable& dic) {
    CopyTable(dic, sceneConfigDic);
}
void ConfigData::OnHandleTipConfig(const ConfigTable& dic) {
    CopyTable(dic, tipConfigDic);
}
void ConfigData::OnHandlePVPConfig(const ConfigTable& dic) {
    CopyTable(dic, pvpConfigDic);
}

std::shared_ptr<const MonsterConfig> ConfigData::GetMonsterConfigByID(int id) const {
    return Lookup(monsterDic, id);
}

std::vector<std::shared_ptr<const MonsterConfig>> ConfigData::GetMonsterConfigArr() const {
    std::vector<std::shared_ptr<const MonsterConfig>> out;
    for (const auto& [id, record] : monsterDic)
        if (id < 100) out.push_back(record);
    return out;
}

std::shared_ptr<const BossConfig> ConfigData::GetBossConfigByLevel(int level) const {
    return Lookup(bossDic, level);
}

std::shared_ptr<const MonsterCostConfig> ConfigData::GetMonsterConstConfigByLevel(int level) const {
    return Lookup(costConfigDic, level);
}

std::shared_ptr<const SceneConfig> ConfigData::GetSceneConfigByID(int sceneId) const {
    return Lookup(sceneConfigDic, sceneId);
}

std::vector<std::shared_ptr<const SceneConfig>> ConfigData::GetSceneConfigArr() const {
    return All(sceneConfigDic);
}

std::vector<std::shared_ptr<const TipConfig>> ConfigData::GetTipConfigArr() const {
    return All(tipConfigDic);
}

// Draws a key, not a position, so it relies on keys numbered from 1. With 5 records the key is 1
// to 4, and a gap in the numbering gives nullptr.
std::shared_ptr<const PVPConfig> ConfigData::GetRandomPVPConfig() const {
    int count = static_cast<int>(pvpConfigDic.size());
    if (count == 0) return nullptr;
    // Range's upper bound is exclusive, and it returns 1 when there is a single record.
    int key = engine::Random::Range(1, count);
    return Lookup(pvpConfigDic, key);
}
