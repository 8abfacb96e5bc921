#pragma once
// The game's six balance tables, typed and keyed by int, and the queries the game
// asks of them. Each typed map is empty until its file's table arrives during the
// download pass; queries made before then find nothing.

#include <array>
#include <memory>
#include <vector>

#include "config/BossConfig.h"
#include "config/ConfigureManager.h"
#include "config/MonsterConfig.h"
#include "config/MonsterCostConfig.h"
#include "config/OrderedMap.h"
#include "config/PVPConfig.h"
#include "config/SceneConfig.h"
#include "config/TipConfig.h"
#include "core/Singleton.h"

class ConfigData : public Singleton<ConfigData> {
public:
    template <class T>
    using Dic = OrderedMap<int, std::shared_ptr<const T>>;

    // ---- lifecycle ----
    /// Creates the empty maps and registers the six record types, which queues their downloads.
    void Init() override;
    /// Empties every map but the match map; nothing in the game calls it.
    void Dispose() override;

    /// The six record types, in registration order.
    static const std::array<const RecordType*, 6>& RecordTypes();

    // ---- table arrival: replace the typed map with the table's records, in order ----
    void OnHandleBossConfig(const ConfigTable& dic);
    void OnHandleMonsterConfig(const ConfigTable& dic);
    void OnHandleMonsterCostConfig(const ConfigTable& dic);
    void OnHandleSceneConfig(const ConfigTable& dic);
    void OnHandleTipConfig(const ConfigTable& dic);
    void OnHandlePVPConfig(const ConfigTable& dic);

    // ---- queries: nullptr or an empty array when absent ----
    std::shared_ptr<const MonsterConfig> GetMonsterConfigByID(int id) const;
    /// Every unit with an id below 100 (the player's families), in table order.
    std::vector<std::shared_ptr<const MonsterConfig>> GetMonsterConfigArr() const;
    std::shared_ptr<const BossConfig> GetBossConfigByLevel(int level) const;
    std::shared_ptr<const MonsterCostConfig> GetMonsterConstConfigByLevel(int level) const;
    std::shared_ptr<const SceneConfig> GetSceneConfigByID(int sceneId) const;
    std::vector<std::shared_ptr<const SceneConfig>> GetSceneConfigArr() const;
    std::vector<std::shared_ptr<const TipConfig>> GetTipConfigArr() const;
    /// The line-up keyed by a number drawn uniformly from 1 up to, not including, the
    /// record count (1 when there is one record); nullptr when the table is empty or
    /// the drawn key is missing.
    std::shared_ptr<const PVPConfig> GetRandomPVPConfig() const;

    Dic<BossConfig> bossDic;
    Dic<MonsterConfig> monsterDic;
    Dic<MonsterCostConfig> costConfigDic;
    Dic<SceneConfig> sceneConfigDic;
    Dic<TipConfig> tipConfigDic;
    Dic<PVPConfig> pvpConfigDic;
};
