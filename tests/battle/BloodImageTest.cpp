// Health bars on the HUD: where they sit among the HUD's own parts.

#include "battle/BattleWorld.h"
#include "engine/RectTransform.h"

using namespace engine;

using BloodImageTest = BattleWorld;

TEST_F(BloodImageTest, BarsSitUnderTheHudPartsThatCameBeforeThem) {
    GameObject* tip = GameObject::CreateUI("TipMask");
    tip->transform()->SetParent(hud->transform(), false);
    auto first = Spawn(1, MonsterType::Enemy, {0, 0, 0});
    auto second = Spawn(51, MonsterType::Boss, {2, 0, 0});
    ASSERT_NE(first->monsterBlood(), nullptr);
    ASSERT_NE(second->monsterBlood(), nullptr);
    Transform* a = first->monsterBlood()->bloodTrans();
    Transform* b = second->monsterBlood()->bloodTrans();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->parent(), hud->transform());
    EXPECT_LT(a->GetSiblingIndex(), tip->transform()->GetSiblingIndex());
    EXPECT_LT(b->GetSiblingIndex(), tip->transform()->GetSiblingIndex());
}
