/*
 * Runs particle systems in fixed frames and checks counts and states against arithmetic on their
 * settings. A system counts as playing while it emits or still has live particles, so isEmitting
 * and isPlaying turn false at different times. Play, Stop and Clear reach child systems too,
 * unless told otherwise.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Resources.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Emits a burst of 3 plus 10 per second for one second, each particle living 0.5 seconds. With
// playOnAwake off, nothing starts before Play.
ParticleSystem* MakeSystem(GameObject* go) {
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.loop = false;
    ps->main.duration = 1;
    ps->main.startLifetime = 0.5f;
    ps->emission.rateOverTime = 10;
    ps->emission.burstCount = 3;
    return ps;
}

} // namespace

TEST(ParticleSystemTest, PlayEmitsThenDiesOutAfterTheCycle) {
    World world;
    world.SetFrameTime(0.1f);
    ParticleSystem* ps = MakeSystem(GameObject::Create("Fx"));
    world.Step();
    EXPECT_FALSE(ps->isPlaying());
    // Set before Play, so the particles of the first frame already carry it.
    ps->main.startColor = Color::red();
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    world.Step();
    // 3 + 10 * 0.1 = 4.
    EXPECT_EQ(ps->particleCount(), 4); // the burst and one from the rate
    EXPECT_EQ(ps->particles()[0].color, Color::red());
    // Now 1.1 seconds in, past the duration of 1, but particles born near the end live until about
    // 1.5.
    world.StepSeconds(1.0f);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()); // the last particles are still alive
    // At 1.7 seconds the last of them has expired.
    world.StepSeconds(0.6f);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST(ParticleSystemTest, StopClearAndChildren) {
    World world;
    auto* root = GameObject::Create("Effect");
    auto* child = GameObject::Create("Sparks");
    child->transform()->SetParent(root->transform());
    ParticleSystem* a = MakeSystem(root);
    ParticleSystem* b = MakeSystem(child);
    EXPECT_EQ(root->GetComponentsInChildren<ParticleSystem>(true).size(), 2u);
    a->Play(); // with children
    EXPECT_TRUE(b->isPlaying());
    world.Step();
    EXPECT_GT(b->particleCount(), 0);
    a->Stop(true, ParticleSystemStopBehavior::StopEmitting);
    EXPECT_TRUE(b->isPlaying()); // particles linger
    EXPECT_FALSE(b->isEmitting());
    // Removing the lingering particles is what ends isPlaying, for the child as well.
    a->Clear();
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    EXPECT_EQ(b->particleCount(), 0);
    // Only the child plays now; stopping the idle parent must still reach it.
    b->Play(false);
    a->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(b->isStopped());
}

TEST(ParticleSystemTest, PrefabSettingsAndPlayOnAwake) {
    World world;
    nlohmann::json prefab = {{"name", "Gold"},
                             {"components",
                              {{{"type", "ParticleSystem"},
                                {"startColor", {1, 0.8, 0}},
                                {"startLifetime", 2},
                                {"burstCount", 5},
                                {"rateOverTime", 0},
                                {"loop", false}}}}};
    // Built as a template, which stays idle itself; its clone is the one that plays.
    GameObject* tmpl = Resources::Build(prefab, nullptr, true, "test");
    GameObject* go = Object::Instantiate(tmpl);
    auto* ps = go->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->main.startColor.g, 0.8f);
    EXPECT_FALSE(ps->isPlaying());
    world.Step(); // Start plays it
    EXPECT_TRUE(ps->isPlaying());
    // With a rate of 0 only the burst counts.
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_FALSE(tmpl->GetComponent<ParticleSystem>()->isPlaying());
}
