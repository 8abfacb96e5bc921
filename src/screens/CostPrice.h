#pragma once
// Prices of the two buy buttons of the main game screen. Each family has a price
// level: the larger of its stored level and the player's level, capped at the top
// price level; its price is that row's cost in the cost table.

#include "core/ConstValue.h"

struct CostPrice {
    int leftLevel = 1;   ///< dragon price level
    int rightLevel = 1;  ///< warrior price level
    float leftCost = 0;  ///< dragon price (the row's attackCost)
    float rightCost = 0; ///< warrior price (the row's longCost)
    /// False when the cost table has no row for that level: the price then reads 0, the
    /// family cannot be bought with gold, and one error line names the level.
    bool leftFound = true;
    bool rightFound = true;

    /// The price level of a family: max(stored, player level), between 1 and the cap.
    static int PriceLevel(int stored, int playerLevel);
    /// Both levels and prices from the stored levels and the player's level.
    static CostPrice Compute(int leftStored, int rightStored, int playerLevel);
};
