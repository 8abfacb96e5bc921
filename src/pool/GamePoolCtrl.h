#pragma once
// Pooled scene objects by pool type, cloned from the templates of the pool asset, and
// the effect objects by effect kind. Objects handed out hang under the scene's
// "Container"; parked objects sit at the hide position, deactivated.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/GameObject.h"
#include "pool/EffectPoolType.h"
#include "pool/PoolType.h"

class GamePoolCtrl : public Singleton<GamePoolCtrl> {
public:
    using Queue = std::deque<engine::Handle<engine::GameObject>>;

    /// Builds every configured pool with its initCount clones.
    void Init() override;
    /// Walks the pool records in order; a second record of a type is reported with
    /// "the poolType is already exist" and skipped.
    void InitPoolConfigObj();
    /// length hidden clones of the template under the container.
    Queue GenerateObjList(int length, const std::string& templatePath, PoolType poolType);

    // -- handing out and taking back ---------------------------------------------------------
    /// An active object of the type under the container with an identity local pose and
    /// the container's layer; null with "the poolType is not in the poolObjDic" + name
    /// for a type without a pool.
    engine::GameObject* GetPoolObjByType(PoolType poolType);
    /// The oldest parked object, or a new clone when the pool is empty.
    engine::GameObject* GetObjByPoolType(PoolType poolType);
    /// Parks an active object in its pool; inactive or missing objects and types without
    /// a pool are ignored, so recycling twice has no second effect.
    void RecycleByPoolType(PoolType poolType, engine::GameObject* obj);

    // -- effects ---------------------------------------------------------------------------------
    /// A free (parked) effect object of the kind, or a new clone under the container;
    /// null with "the poolClassConfig is null==========" for a kind without a template.
    engine::GameObject* GetEffectObjByType(EffectPoolType effectType);

    /// Destroys every parked object and drops the pools.
    void Dispose() override;

    // -- queries (tests, diagnostics) ------------------------------------------------------------
    size_t ParkedCount(PoolType poolType) const;
    bool HasPool(PoolType poolType) const { return poolObjDic.find(poolType) != poolObjDic.end(); }
    size_t EffectCount(EffectPoolType effectType) const;

private:
    std::map<PoolType, Queue> poolObjDic;
    std::map<EffectPoolType, std::vector<engine::Handle<engine::GameObject>>> effectDic;
};
