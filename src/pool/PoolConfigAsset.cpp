/*
 * Reads the pool configuration from JSON and looks records up by type. LoadFromJson fills the two
 * arrays and then copies the pool records into poolConfigDic, which the pool lookups use; effect
 * records are searched in their array. Instance keeps one loaded asset per world.
 */
#include "pool/PoolConfigAsset.h"

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/JsonValue.h"
#include "engine/World.h"

using namespace engine;

PoolConfigAsset* PoolConfigAsset::Instance() {
    // Kept per world: the resources cache owns the asset and lives as long as the world.
    struct Kept {
        Handle<PoolConfigAsset> asset;
    };
    Handle<PoolConfigAsset>* kept = &WorldLocal<Kept>().asset;
    // The handle gives null once the asset is gone, and a failed load leaves it empty; in both
    // cases the next call loads again.
    if (PoolConfigAsset* asset = kept->Get()) return asset;
    PoolConfigAsset* asset = Resources::LoadAsset<PoolConfigAsset>(kPath);
    if (!asset) Debug::LogError(std::string("the pool config is missing: ") + kPath);
    *kept = Handle<PoolConfigAsset>(asset);
    return asset;
}

void PoolConfigAsset::LoadFromJson(const nlohmann::json& d) {
    // An absent array reads as empty, and an absent number as 0.
    for (const auto& r : d.value("poolConfigArr", nlohmann::json::array())) {
        PoolClassConfig c;
        c.poolType = static_cast<PoolType>(engine::JsonInt(r, "poolType", 0));
        c.initCount = engine::JsonInt(r, "initCount", 0);
        c.MaxCount = engine::JsonInt(r, "MaxCount", 0);
        c.templatePath = r.value("templatePath", std::string());
        poolConfigArr.push_back(std::move(c));
    }
    for (const auto& r : d.value("effectArr", nlohmann::json::array())) {
        PoolEffectConfig c;
        c.effectType = static_cast<EffectPoolType>(engine::JsonInt(r, "effectType", 0));
        c.templatePath = r.value("templatePath", std::string());
        effectArr.push_back(std::move(c));
    }
    // Runs after the loops because the map holds copies: a record added to poolConfigArr later is
    // not found until the map is rebuilt.
    InitPoolConfigDic();
}

void PoolConfigAsset::InitPoolConfigDic() {
    poolConfigDic.clear();
    for (const auto& c : poolConfigArr)
        poolConfigDic[c.poolType] = c;
}

const PoolClassConfig* PoolConfigAsset::GetPoolConfigByPoolType(PoolType poolType) const {
    auto it = poolConfigDic.find(poolType);
    if (it == poolConfigDic.end()) {
        Debug::LogError("the poolType is not exist" + std::string(PoolTypeName(poolType)));
        return nullptr;
    }
    // Points into the map, so it holds until InitPoolConfigDic clears it.
    return &it->second;
}

std::string PoolConfigAsset::GetPoolTemplatePath(PoolType poolType) const {
    const PoolClassConfig* c = GetPoolConfigByPoolType(poolType);
    return c ? c->templatePath : std::string();
}

int PoolConfigAsset::GetPoolMaxCountByPoolType(PoolType poolType) const {
    const PoolClassConfig* c = GetPoolConfigByPoolType(poolType);
    return c ? c->MaxCount : 0;
}

const PoolEffectConfig* PoolConfigAsset::GetConfigByType(EffectPoolType effectType) const {
    for (const auto& c : effectArr)
        if (c.effectType == effectType) return &c;
    // No error is logged here; GetEffectObjByType reports the missing kind.
    return nullptr;
}
