/*
 * Turns stored levels and the player's level into two prices, reading one cost row per family and
 * recording whether it was found.
 */
#include "screens/CostPrice.h"

#include <algorithm>
#include <string>

#include "config/ConfigData.h"
#include "engine/Debug.h"

int CostPrice::PriceLevel(int stored, int playerLevel) {
    // The lower bound matters for fresh data: stored 0 and player level 0 give 1.
    return std::clamp(std::max(stored, playerLevel), 1, ConstValue::MaxGoldValue);
}

CostPrice CostPrice::Compute(int leftStored, int rightStored, int playerLevel) {
    CostPrice p;
    p.leftLevel = PriceLevel(leftStored, playerLevel);
    p.rightLevel = PriceLevel(rightStored, playerLevel);
    auto* data = ConfigData::Instance();
    if (auto row = data->GetMonsterConstConfigByLevel(p.leftLevel))
        p.leftCost = row->attackCost;
    else
        p.leftFound = false;
    if (auto row = data->GetMonsterConstConfigByLevel(p.rightLevel))
        p.rightCost = row->longCost;
    else
        p.rightFound = false;
    if (!p.leftFound) engine::Debug::LogError("the cost config is null" + std::to_string(p.leftLevel));
    // When both families miss the same level, the line above has already reported it.
    if (!p.rightFound && (p.leftFound || p.rightLevel != p.leftLevel))
        engine::Debug::LogError("the cost config is null" + std::to_string(p.rightLevel));
    return p;
}
