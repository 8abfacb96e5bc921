#pragma once
// The designers' pool configuration ("Config/PoolConfig"): one record per pooled object
// kind and one per effect template.
//
// File "Config/PoolConfig.asset.json":
//   { "poolConfigArr": [ {"poolType": 52, "initCount": 8, "MaxCount": 32,
//                         "templatePath": "Prefabs/Arrow"} ],
//     "effectArr": [ {"effectType": 4, "templatePath": "Prefabs/Effects/UpGradeEffect"} ] }

#include <map>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "pool/EffectPoolType.h"
#include "pool/PoolType.h"

/// One pool as the designers configured it.
struct PoolClassConfig {
    PoolType poolType = PoolType::None;
    int initCount = 0; ///< clones made when the pools are built
    int MaxCount = 0;  ///< carried for the designers; the pools do not enforce it
    std::string templatePath;
};

/// One effect template.
struct PoolEffectConfig {
    EffectPoolType effectType = EffectPoolType::LevelUpEffect;
    std::string templatePath;
};

class PoolConfigAsset : public engine::ScriptableAsset {
public:
    static constexpr const char* kPath = "Config/PoolConfig";

    /// The loaded asset (loaded on first use and kept); null with one error line when
    /// the asset is missing.
    static PoolConfigAsset* Instance();

    /// The record of the pool type; null with the error line "the poolType is not
    /// exist" + the type's name when there is none.
    const PoolClassConfig* GetPoolConfigByPoolType(PoolType poolType) const;
    /// The template path of the pool type's record; empty when there is none.
    std::string GetPoolTemplatePath(PoolType poolType) const;
    /// MaxCount of the pool type's record; 0 when there is none.
    int GetPoolMaxCountByPoolType(PoolType poolType) const;
    /// The first effect record of the kind, in array order; null when there is none.
    const PoolEffectConfig* GetConfigByType(EffectPoolType effectType) const;

    std::vector<PoolClassConfig> poolConfigArr; ///< in designer order
    std::vector<PoolEffectConfig> effectArr;

    void LoadFromJson(const nlohmann::json& data) override;

private:
    /// Builds the lookup; a later record of a type replaces an earlier one.
    void InitPoolConfigDic();
    std::map<PoolType, PoolClassConfig> poolConfigDic;
};
