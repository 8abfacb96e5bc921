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

// The level badge is a HUD image at the bar's left end, not part of the unit's frames:
// it never turns with the unit and goes when the bar goes.
TEST_F(BloodImageTest, TheBoardsUnitsShowTheirLevelBadgeOnTheBarAndLoseItWithTheBar) {
    auto badgeOf = [](const std::shared_ptr<Monster>& m) -> Image* {
        return m->monsterBlood() ? m->monsterBlood()->badgeImage() : nullptr;
    };
    auto dragon = Spawn(3, MonsterType::Enemy, {0, 0, 0});
    auto warrior = Spawn(51, MonsterType::Boss, {2, 0, 0}); // a match opponent's unit
    auto goblin = Spawn(101, MonsterType::Boss, {4, 0, 0});
    for (const auto& m : {dragon, warrior}) {
        Image* badge = badgeOf(m);
        ASSERT_NE(badge, nullptr) << m->MonsterID;
        EXPECT_TRUE(badge->gameObject()->activeSelf()) << m->MonsterID;
        ASSERT_NE(badge->sprite(), nullptr) << m->MonsterID;
        EXPECT_EQ(badge->sprite()->name(), m->monsterConfig()->iconName + "_Badge");
        EXPECT_EQ(badge->transform()->parent(), m->monsterBlood()->bloodTrans()) << "it moves with the bar";
    }
    ASSERT_NE(badgeOf(goblin), nullptr);
    EXPECT_FALSE(badgeOf(goblin)->gameObject()->activeSelf()) << "opponents of a level have no level";

    // A merge gives the new level's badge.
    auto twin = Spawn(3, MonsterType::Enemy, {1, 0, 0});
    dragon->UpGrade(twin.get());
    world->Step();
    ASSERT_NE(badgeOf(dragon), nullptr);
    EXPECT_EQ(badgeOf(dragon)->sprite()->name(), dragon->monsterConfig()->iconName + "_Badge");

    // A dead unit's badge leaves the field with its bar.
    Handle<GameObject> badge = badgeOf(dragon)->gameObject();
    dragon->BloodVaue = 0;
    dragon->UpdateBlood();
    world->Step();
    EXPECT_EQ(dragon->monsterBlood(), nullptr);
    EXPECT_FALSE(badge) << "destroyed with the bar";

    // So does the badge of a unit handed back to its pool.
    badge = badgeOf(warrior)->gameObject();
    warrior->Dispose();
    world->Step();
    EXPECT_EQ(warrior->monsterBlood(), nullptr);
    EXPECT_FALSE(badge);
}
