// A unit's hold on its target: a freed target reads as none, and the unit asks for a
// new one instead of reaching into freed memory.

#include "battle/BattleWorld.h"

using namespace engine;

using UnitTargetTest = BattleWorld;

TEST_F(UnitTargetTest, AFreedTargetReadsAsNoneAndTheUnitAsksAgain) {
    std::vector<MonsterType> asked;
    auto me =
        std::make_shared<Monster>(Vector3{0, 0, 0}, 1, MonsterType::Enemy,
                                  Delegate<MonsterType>([&](MonsterType side) { asked.push_back(side); }));
    auto foe = std::make_shared<Monster>(Vector3{0, 0, 9}, 1, MonsterType::Boss);
    me->TargetMonster = foe.get();
    EXPECT_EQ(me->TargetMonster, foe.get());
    foe.reset();
    EXPECT_EQ(me->TargetMonster, nullptr);
    EXPECT_TRUE(me->IsReachTarget()) << "no target: nothing to walk to";
    EXPECT_TRUE(me->IsRotateTarget());
    EXPECT_EQ(asked, (std::vector<MonsterType>{MonsterType::Enemy, MonsterType::Enemy}));
}
