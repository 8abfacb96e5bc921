// Buy-button prices: the price level of each family and the cost-table row it reads.

#include <gtest/gtest.h>

#include <memory>

#include "config/ConfigData.h"
#include "engine/Debug.h"
#include "engine/World.h"
#include "screens/CostPrice.h"

namespace {

class CostPriceTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<engine::World>();
        Fill(0);
    }
    /// Rows 1 to 60, leaving out `missing`.
    static void Fill(int missing) {
        auto& costs = ConfigData::Instance()->costConfigDic;
        costs.clear();
        for (int level = 1; level <= 60; ++level) {
            if (level == missing) continue;
            auto row = std::make_shared<MonsterCostConfig>();
            row->levelId = level;
            row->attackCost = 2.0f + static_cast<float>(level);
            row->longCost = 3.0f + 2.0f * static_cast<float>(level);
            costs.Set(level, row);
        }
    }
    std::unique_ptr<engine::World> world;
};

TEST_F(CostPriceTest, PriceLevelIsTheLargerOfStoredAndPlayerLevelCappedAtSixty) {
    struct Case {
        int stored, playerLevel, expected;
    } cases[] = {
        {1, 1, 1},    // a new player
        {5, 3, 5},    // bought ahead of the level
        {2, 9, 9},    // stored below the player's level is raised to it
        {75, 4, 60},  // stored above the cap comes back to it
        {3, 120, 60}, // a player above level 60 pays the top prices
        {0, 0, 1},    // nothing below the first row
    };
    for (const Case& c : cases)
        EXPECT_EQ(CostPrice::PriceLevel(c.stored, c.playerLevel), c.expected)
            << c.stored << " / " << c.playerLevel;
}

TEST_F(CostPriceTest, DragonsPayAttackCostAndWarriorsLongCostOfTheirOwnLevel) {
    CostPrice p = CostPrice::Compute(7, 2, 4);
    EXPECT_EQ(p.leftLevel, 7);
    EXPECT_EQ(p.rightLevel, 4);
    EXPECT_FLOAT_EQ(p.leftCost, 9.0f);
    EXPECT_FLOAT_EQ(p.rightCost, 11.0f);
    EXPECT_TRUE(p.leftFound && p.rightFound);
}

TEST_F(CostPriceTest, AMissingRowIsNotOfferedForGoldAndNamesTheLevel) {
    Fill(7);
    engine::LogCapture log;
    CostPrice p = CostPrice::Compute(7, 1, 1);
    EXPECT_FALSE(p.leftFound);
    EXPECT_TRUE(p.rightFound);
    EXPECT_FLOAT_EQ(p.leftCost, 0.0f);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "the cost config is null7");
}

} // namespace
