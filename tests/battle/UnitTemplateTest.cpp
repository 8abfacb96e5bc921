/*
 * Checks the designer data that units are built from, and that a unit's state reaches its
 * animator. The first test walks the monster table, resolves each pool name to its template and
 * looks for the parts a unit needs, then does the same for two effects and the health bar. The
 * second spawns a unit and steps the world after each state change.
 */
#include <set>
#include <string>

#include "battle/AttackMachineBehaviour.h"
#include "engine/Resources.h"
#include "pool/PoolConfigAsset.h"

#include "battle/BattleWorld.h"

using namespace engine;

using UnitTemplateTest = BattleWorld;

// Designer data: every unit of the table can be built from its pool's template.
TEST_F(UnitTemplateTest, EveryTablePoolHasACompleteTemplate) {
    // Done before a template is loaded, because the Attack states are expected to carry an
    // AttackMachineBehaviour.
    RegisterBattleBehaviours();
    auto* asset = PoolConfigAsset::Instance();
    ASSERT_NE(asset, nullptr);
    ASSERT_NE(asset->GetPoolConfigByPoolType(PoolType::Arrow), nullptr);
    std::set<std::string> seen;
    for (const auto& [id, cfg] : ConfigData::Instance()->monsterDic) {
        // Many records can share a pool. Insert reports false for a name already seen, so a pool
        // is checked once, against the first record that names it.
        if (!seen.insert(cfg->poolType).second) continue;
        auto type = PoolTypeFromName(cfg->poolType);
        ASSERT_TRUE(type) << cfg->poolType;
        const PoolClassConfig* pool = asset->GetPoolConfigByPoolType(*type);
        ASSERT_NE(pool, nullptr) << cfg->poolType;
        GameObject* tmpl = Resources::Load(pool->templatePath);
        ASSERT_NE(tmpl, nullptr) << pool->templatePath;
        EXPECT_NE(tmpl->GetComponent<BoxCollider>(), nullptr) << cfg->poolType;
        auto* animator = tmpl->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr) << cfg->poolType;
        const AnimatorController* controller = animator->runtimeAnimatorController();
        ASSERT_NE(controller, nullptr) << cfg->poolType;
        EXPECT_GE(controller->ParameterIndex("State"), 0);
        int attack = controller->StateIndex(0, "Attack");
        ASSERT_GE(attack, 0);
        const auto& hooks = controller->layers[0].states[static_cast<size_t>(attack)].behaviours;
        ASSERT_EQ(hooks.size(), 1u);
        EXPECT_NE(dynamic_cast<AttackMachineBehaviour*>(hooks[0].get()), nullptr);
        for (const char* state : {"Idle", "Run", "Die", "Victory"})
            EXPECT_GE(controller->StateIndex(0, state), 0);
        // The comparison fails both ways: an attack type 2 unit without the arrow child, and
        // another type that has one.
        EXPECT_EQ(tmpl->transform()->Find("WeaponRight/Arrow") != nullptr, cfg->attackType == 2)
            << cfg->poolType;
    }
    // An empty or badly cut table would pass the loop without a single check, so more than fifty
    // different pools are required.
    EXPECT_GT(seen.size(), 50u);
    // Effect pools have their own enum and are not reached through the monster table, so they are
    // looked up separately.
    for (const auto& e : {EffectPoolType::UpGradeEffect, EffectPoolType::GoldEffect}) {
        const PoolEffectConfig* fx = asset->GetConfigByType(e);
        ASSERT_NE(fx, nullptr);
        EXPECT_NE(Resources::Load(fx->templatePath), nullptr);
    }
    GameObject* bar = Resources::Load(BloodImage::imagePath);
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->transform()->Find("Blood"), nullptr);
}

// The animator states the units write through "State" are the ones their state asks for.
TEST_F(UnitTemplateTest, StateValuesSelectTheirAnimatorStates) {
    GameCtrl::Instance()->SetGameStating(GameState::Over); // no battle step moves the unit
    auto unit = Spawn(1, MonsterType::Enemy, {0, 0, 0});
    // Idle comes last so that it has to be reached from Victory, not merely found as a starting
    // state.
    struct Case {
        MonsterState state;
        const char* animatorState;
    } cases[] = {{MonsterState::Run, "Run"},
                 {MonsterState::Attack, "Attack"},
                 {MonsterState::Die, "Die"},
                 {MonsterState::Victory, "Victory"},
                 {MonsterState::Idle, "Idle"}};
    for (const auto& c : cases) {
        unit->UpdatedAnimationState(c.state);
        // One step lets the animator act on the new value, so each state must be reached from the
        // one before it within a single step.
        world->Step();
        EXPECT_TRUE(unit->monsterAni()->GetCurrentAnimatorStateInfo(0).IsName(c.animatorState))
            << c.animatorState;
    }
}
