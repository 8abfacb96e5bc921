/*
 * Hands out clones of configured templates under two different schemes. Scene objects leave their
 * type's queue at the front when taken and rejoin it at the back through RecycleByPoolType. Effect
 * objects stay in their kind's list while in use, and one counts as free when it lies near the
 * hide position, so moving it there is what returns it. Init has to run before GetPoolObjByType,
 * which refuses types without a queue.
 */
#include "pool/GamePoolCtrl.h"

#include "core/CommonCtrl.h"
#include "core/ConstValue.h"
#include "core/GameTools.h"
#include "engine/Debug.h"
#include "pool/PoolConfigAsset.h"

using namespace engine;

void GamePoolCtrl::Init() {
    poolObjDic.clear();
    effectDic.clear();
    InitPoolConfigObj();
}

void GamePoolCtrl::InitPoolConfigObj() {
    PoolConfigAsset* asset = PoolConfigAsset::Instance();
    if (!asset) return;
    for (const auto& c : asset->poolConfigArr) {
        if (poolObjDic.count(c.poolType)) {
            Debug::LogError("the poolType is already exist");
            continue;
        }
        // A count of 0 still stores an empty queue, so the type counts as configured and its
        // objects are cloned on demand.
        poolObjDic[c.poolType] = GenerateObjList(c.initCount, c.templatePath, c.poolType);
    }
}

GamePoolCtrl::Queue GamePoolCtrl::GenerateObjList(int length, const std::string& templatePath, PoolType) {
    Queue queue;
    for (int i = 0; i < length; ++i) {
        GameObject* obj = GameTools::ResourceLoad(templatePath, CommonCtrl::ContainerTrans());
        if (!obj) continue; // the loader reported the missing template
        obj->SetActive(false);
        obj->transform()->SetPosition(ConstValue::HideVec);
        queue.emplace_back(obj);
    }
    return queue;
}

GameObject* GamePoolCtrl::GetPoolObjByType(PoolType poolType) {
    // Tested here because GetObjByPoolType would go on to clone a type that has a record but no
    // pool.
    if (!poolObjDic.count(poolType)) {
        Debug::LogError("the poolType is not in the poolObjDic" + std::string(PoolTypeName(poolType)));
        return nullptr;
    }
    GameObject* obj = GetObjByPoolType(poolType);
    if (!obj) return nullptr;
    obj->SetActive(true);
    Transform* container = CommonCtrl::ContainerTrans();
    // A clone made on demand was loaded without a parent, so it joins the container here.
    GameTools::SetObjectParent(obj, container ? container->gameObject() : nullptr);
    return obj;
}

GameObject* GamePoolCtrl::GetObjByPoolType(PoolType poolType) {
    // A type without a pool gets no queue here: only the configuration makes pools.
    if (auto it = poolObjDic.find(poolType); it != poolObjDic.end()) {
        Queue& queue = it->second;
        // Parked objects that someone destroyed meanwhile are simply gone.
        while (!queue.empty()) {
            GameObject* obj = queue.front().Get();
            queue.pop_front();
            if (obj) return obj;
        }
    }
    PoolConfigAsset* asset = PoolConfigAsset::Instance();
    if (!asset) return nullptr;
    // With 8 parked objects, the ninth taken is cloned here; once all nine are recycled the queue
    // holds 9.
    const PoolClassConfig* c = asset->GetPoolConfigByPoolType(poolType);
    return c ? GameTools::ResourceLoad(c->templatePath) : nullptr;
}

void GamePoolCtrl::RecycleByPoolType(PoolType poolType, GameObject* obj) {
    if (IsMissing(obj) || !obj->activeInHierarchy()) return;
    auto it = poolObjDic.find(poolType);
    if (it == poolObjDic.end()) return;
    obj->transform()->SetPosition(ConstValue::HideVec);
    obj->SetActive(false);
    it->second.emplace_back(obj);
}

GameObject* GamePoolCtrl::GetEffectObjByType(EffectPoolType effectType) {
    PoolConfigAsset* asset = PoolConfigAsset::Instance();
    const PoolEffectConfig* config = asset ? asset->GetConfigByType(effectType) : nullptr;
    if (!config) {
        Debug::LogError("the poolClassConfig is null==========");
        return nullptr;
    }
    auto it = effectDic.find(effectType);
    if (it != effectDic.end()) {
        for (const auto& h : it->second) {
            GameObject* obj = h.Get();
            // 4 is a squared distance, so free means within 2 units: an offset of (1, 1, 1) gives
            // 3 and is free, (3, 0, 0) gives 9 and is in use.
            if (obj && (obj->transform()->localPosition() - ConstValue::HideVec).sqrMagnitude() <= 4.0f)
                return obj;
        }
    }
    GameObject* obj = GameTools::ResourceLoad(config->templatePath, CommonCtrl::ContainerTrans());
    if (!obj) return nullptr;
    auto& list = effectDic[effectType];
    if (list.empty()) list.reserve(10);
    list.emplace_back(obj);
    return obj;
}

void GamePoolCtrl::Dispose() {
    // Objects in use are in no queue and so are not destroyed here.
    for (auto& [type, queue] : poolObjDic)
        for (auto& h : queue)
            if (GameObject* obj = h.Get()) Object::DestroyImmediate(obj);
    poolObjDic.clear();
}

size_t GamePoolCtrl::ParkedCount(PoolType poolType) const {
    auto it = poolObjDic.find(poolType);
    // Counts handles, so a parked object destroyed elsewhere is included until a take pops it.
    return it == poolObjDic.end() ? 0 : it->second.size();
}

size_t GamePoolCtrl::EffectCount(EffectPoolType effectType) const {
    auto it = effectDic.find(effectType);
    return it == effectDic.end() ? 0 : it->second.size();
}
