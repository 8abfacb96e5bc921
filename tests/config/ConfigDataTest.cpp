/*
 * Exercises the singleton that holds the decoded config tables and answers lookups from them. One
 * test lets the shipped files arrive through the download pass; the others hand small tables built
 * here straight to the OnHandle methods, so they need no stepping. Results are read through the
 * getters or directly from the public maps.
 */
#include <gtest/gtest.h>

#include <map>

#include "config/ConfigData.h"
#include "engine/Random.h"
#include "net/NetFixture.h"

namespace {

// Fills in nothing but the key. The field is called id in two of the types and levelId in the
// rest, so the choice must be made at compile time: the untaken branch would not compile.
template <class T>
std::shared_ptr<T> Record(int key) {
    auto r = std::make_shared<T>();
    if constexpr (std::is_same_v<T, MonsterConfig> || std::is_same_v<T, TipConfig>)
        r->id = key;
    else
        r->levelId = key;
    return r;
}

template <class T>
ConfigTable Table(std::initializer_list<int> keys) {
    ConfigTable t;
    for (int k : keys)
        t.Set(k, Record<T>(k));
    return t;
}

class ConfigDataTest : public testing_support::NetFixture {
protected:
    // Fetched anew for each test, after the NetFixture base has been constructed.
    ConfigData* data = ConfigData::Instance();
};

} // namespace

TEST_F(ConfigDataTest, ShippedTablesArriveThroughTheDownloadPass) {
    // Until the tables arrive, lookups answer null and lists are empty, so callers have to cope
    // with both.
    EXPECT_EQ(data->GetMonsterConfigByID(1), nullptr);
    EXPECT_TRUE(data->GetSceneConfigArr().empty());
    EXPECT_EQ(data->GetRandomPVPConfig(), nullptr);
    // The checks below dereference lookup results, so the test stops here if one of the six maps
    // is still empty.
    ASSERT_TRUE(StepUntil([&] {
        return !data->bossDic.empty() && !data->monsterDic.empty() && !data->costConfigDic.empty() &&
               !data->sceneConfigDic.empty() && !data->tipConfigDic.empty() && !data->pvpConfigDic.empty();
    }));
    EXPECT_EQ(data->bossDic.size(), 230u);
    EXPECT_EQ(data->costConfigDic.size(), 60u);
    EXPECT_EQ(data->GetMonsterConfigArr().size(), 99u); // key 100 is left out of the list
    EXPECT_EQ(data->GetMonsterConfigByID(1)->nextLevelId, 2);
    EXPECT_EQ(data->GetMonsterConfigByID(100)->nextLevelId, -1);
    EXPECT_EQ(data->GetMonsterConfigByID(51)->attackType, 2);
    EXPECT_EQ(data->GetSceneConfigByID(3)->attributeType, 1);
    EXPECT_EQ(data->GetSceneConfigByID(5)->attributeValue, 100);
    // A lower bound, so added tips do not break the test.
    EXPECT_GE(data->GetTipConfigArr().size(), 24u);
    EXPECT_EQ(data->GetBossConfigByLevel(10)->bossArr.size(), 15u);
    EXPECT_LE(data->GetMonsterConstConfigByLevel(1)->attackCost,
              2.0f); // the first dragon costs the starting gold
}

TEST_F(ConfigDataTest, UnitListHoldsTheFamiliesInTableOrder) {
    // The list keeps the table's order, not numeric order, and drops 100 and 101. Lookup by key
    // still finds 101.
    data->OnHandleMonsterConfig(Table<MonsterConfig>({99, 1, 100, 50, 101}));
    std::vector<int> ids;
    for (const auto& m : data->GetMonsterConfigArr())
        ids.push_back(m->id);
    EXPECT_EQ(ids, (std::vector<int>{99, 1, 50}));
    EXPECT_EQ(data->GetMonsterConfigByID(101)->id, 101);
    EXPECT_EQ(data->GetMonsterConfigByID(7), nullptr);
}

TEST_F(ConfigDataTest, RedeliveryReplacesTheMap) {
    data->OnHandleTipConfig(Table<TipConfig>({1, 2, 3}));
    // Keys 1 and 2 must be gone afterwards: a delivery is not merged into the previous one.
    data->OnHandleTipConfig(Table<TipConfig>({3, 4}));
    std::vector<int> ids;
    for (const auto& t : data->GetTipConfigArr())
        ids.push_back(t->id);
    EXPECT_EQ(ids, (std::vector<int>{3, 4}));
}

TEST_F(ConfigDataTest, MatchDrawNeverPicksTheLastKey) {
    data->OnHandlePVPConfig(Table<PVPConfig>({1, 2, 3, 4, 5}));
    std::map<int, int> counts;
    const int draws = 8000;
    for (int i = 0; i < draws; ++i)
        counts[data->GetRandomPVPConfig()->levelId]++;
    // Must come before the loop, since counts[key] would insert a key that was never drawn. Each
    // of the four keys is expected 8000 / 4 = 2000 times; the margin of 400 is about ten standard
    // deviations, so chance alone will hardly fail it.
    EXPECT_EQ(counts.size(), 4u);
    for (int key = 1; key <= 4; ++key) {
        EXPECT_GT(counts[key], draws / 4 - 400) << key;
        EXPECT_LT(counts[key], draws / 4 + 400) << key;
    }

    // With a single entry the last key is also the first, and it is drawn after all.
    data->OnHandlePVPConfig(Table<PVPConfig>({1}));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(data->GetRandomPVPConfig()->levelId, 1);
    data->OnHandlePVPConfig(Table<PVPConfig>({}));
    EXPECT_EQ(data->GetRandomPVPConfig(), nullptr);
    // The draw is a number counted from 1, not a pick among the keys present. Two entries allow
    // only 1, which this table lacks, so the answer is null.
    data->OnHandlePVPConfig(Table<PVPConfig>({5, 6}));
    EXPECT_EQ(data->GetRandomPVPConfig(), nullptr); // drawn key 1 is missing
}

TEST_F(ConfigDataTest, DisposeKeepsOnlyTheMatchMap) {
    data->OnHandlePVPConfig(Table<PVPConfig>({1, 2}));
    data->OnHandleBossConfig(Table<BossConfig>({1}));
    data->OnHandleMonsterCostConfig(Table<MonsterCostConfig>({1}));
    data->Dispose();
    EXPECT_TRUE(data->bossDic.empty());
    EXPECT_TRUE(data->costConfigDic.empty());
    // Both match records outlive Dispose, while the boss and cost maps filled beside them are
    // emptied.
    EXPECT_EQ(data->pvpConfigDic.size(), 2u);
}
