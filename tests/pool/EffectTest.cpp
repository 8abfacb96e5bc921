/*
 * Drives visual effects through EffectCtrl in a simulated world that the tests advance with Step
 * and StepSeconds. Playing an effect takes an idle wrapper of its kind or makes a new one, and the
 * wrapper moves its pooled object to the wanted place. When the time is up or the effect is
 * stopped, the object is parked at HideVec and its wrapper is free for the next play. Most checks
 * therefore step to just before or just after the moment when something is due.
 */
#include <memory>
#include <vector>

#include "core/ConstValue.h"
#include "core/Timer.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "pool/EffectCtrl.h"
#include "pool/GamePoolCtrl.h"
#include "services/AudioCtrl.h"
#include "services/ServiceWorld.h"

using namespace engine;

using EffectTest = ServiceWorld;

TEST_F(EffectTest, BusyEffectsGetNewWrappersAndIdleOnesReplay) {
    auto* fx = EffectCtrl::Instance();
    fx->PlayEffect(EffectPoolType::UpGradeEffect, {1, 0, 0}, 1);
    world->StepSeconds(0.5f);
    // The first play has run for only half of its second, so its wrapper is still busy and a
    // second one is needed.
    fx->PlayEffect(EffectPoolType::UpGradeEffect, {2, 0, 0}, 1);
    ASSERT_EQ(fx->WrapperCount(EffectPoolType::UpGradeEffect), 2u);
    EXPECT_EQ(GamePoolCtrl::Instance()->EffectCount(EffectPoolType::UpGradeEffect), 2u);
    Effect* first = fx->Wrapper(EffectPoolType::UpGradeEffect, 0);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_EQ(first->EffectTrans()->position(), (Vector3{1, 0, 0}));
    auto* ps = first->EffectTrans()->gameObject()->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->isPlaying());
    // Now at 1.1 seconds: the first play ended at 1.0, while the second runs until 1.5.
    world->StepSeconds(0.6f);
    EXPECT_FALSE(first->IsPlaying()); // its second is over: parked
    EXPECT_EQ(first->EffectTrans()->position(), ConstValue::HideVec);
    EXPECT_EQ(ps->particleCount(), 0);
    // At 1.7 seconds both are idle. The new play takes the wrapper at index 0 and the count stays
    // at 2.
    world->StepSeconds(0.6f);
    fx->PlayEffect(EffectPoolType::UpGradeEffect, {3, 0, 0}, 1);
    EXPECT_EQ(fx->WrapperCount(EffectPoolType::UpGradeEffect), 2u);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_EQ(first->EffectTrans()->position(), (Vector3{3, 0, 0}));
}

TEST_F(EffectTest, ColourAndStopAndDelay) {
    auto* fx = EffectCtrl::Instance();
    fx->StopEffect(EffectPoolType::BloodEffect); // never played: nothing
    // The form of the call decides what a duration of 0 means: with a colour the effect ends
    // almost at once, and without one it runs until it is stopped.
    fx->PlayEffect(EffectPoolType::BloodEffect, {0, 1, 0}, 0, Color::green());
    Effect* e = fx->Wrapper(EffectPoolType::BloodEffect, 0);
    auto* ps = e->EffectTrans()->gameObject()->GetComponent<ParticleSystem>();
    EXPECT_EQ(ps->main.startColor, Color::green());
    world->Step();
    world->Step(); // a coloured play of duration 0 ends at the next timer step
    EXPECT_FALSE(e->IsPlaying());
    fx->PlayEffect(EffectPoolType::UpGradeEffect, {0, 0, 0}, 0); // plain, 0: until stopped
    Effect* up = fx->Wrapper(EffectPoolType::UpGradeEffect, 0);
    // Two seconds is long past any short default, so an effect still playing here has no end time
    // of its own.
    world->StepSeconds(2);
    EXPECT_TRUE(up->IsPlaying());
    fx->StopEffect(EffectPoolType::UpGradeEffect);
    EXPECT_FALSE(up->IsPlaying());
    EXPECT_EQ(up->EffectTrans()->position(), ConstValue::HideVec);
    // Delayed plays wait in real time, even with the game paused.
    Time::SetTimeScale(0);
    // The wrapper is made only when the delay is over: there is none after 0.4 seconds and one
    // after 0.6, although game time stands still.
    fx->PlayEffect(EffectPoolType::LevelUpEffect, {0, 0, 0}, 1, 0.5f);
    world->StepSeconds(0.4f);
    EXPECT_EQ(fx->WrapperCount(EffectPoolType::LevelUpEffect), 0u);
    world->StepSeconds(0.2f);
    EXPECT_EQ(fx->WrapperCount(EffectPoolType::LevelUpEffect), 1u);
}

TEST_F(EffectTest, AStopThenReplayIsNotCutShortByTheOldTimer) {
    auto* fx = EffectCtrl::Instance();
    fx->PlayEffect(EffectPoolType::UpGradeEffect, {}, 1);
    world->StepSeconds(0.5f);
    fx->StopEffect(EffectPoolType::UpGradeEffect);
    // The replay starts at 0.5 seconds and runs until 1.5. The first play's timer was due at 1.0,
    // and if stopping left it active, it would park the same wrapper in the middle of the replay.
    fx->PlayEffect(EffectPoolType::UpGradeEffect, {}, 1);
    // This is 1.2 seconds in all, after the old end and before the new one.
    world->StepSeconds(0.7f); // the first play's timer would have fired here
    EXPECT_TRUE(fx->Wrapper(EffectPoolType::UpGradeEffect, 0)->IsPlaying());
}

TEST_F(EffectTest, AKindWithoutATemplateGivesOneErrorAndNoObject) {
    // Every kind is configured in the game's data; a configuration without one is
    // simulated by asking the pool for a kind number outside the enumeration.
    LogCapture capture;
    auto kind = static_cast<EffectPoolType>(9);
    EXPECT_EQ(GamePoolCtrl::Instance()->GetEffectObjByType(kind), nullptr);
    EffectCtrl::Instance()->PlayEffect(kind, {}, 1);
    EffectCtrl::Instance()->PlayEffect(kind, {}, 1);
    // Three requests give only two errors. A wrapper without an object does not count as playing,
    // so the second play finds it idle and uses it again, and the count stays at 1.
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"the poolClassConfig is null==========",
                                                          "the poolClassConfig is null=========="}));
    EXPECT_FALSE(EffectCtrl::Instance()->Wrapper(kind, 0)->IsPlaying());
    EXPECT_EQ(EffectCtrl::Instance()->WrapperCount(kind), 1u);
}

TEST_F(EffectTest, CoinFlightCallsBackAfterPointEightSecondsAndReusesItsCoins) {
    auto* parent = GameObject::CreateUI("Circle");
    parent->transform()->SetPosition({0, 5, 0});
    int calls = 0;
    float calledAt = -1;
    // The callback notes the game time. That can be compared with 0.8 directly because the world
    // has not been stepped before the flight starts.
    EffectCtrl::Instance()->PlayDiamondEffect(parent->transform(), {3, 9, 0}, CallBack([&] {
                                                  ++calls;
                                                  calledAt = Time::time();
                                              }));
    // The number of coins varies from 5 to 9, so the checks use this count and not a fixed one.
    size_t coins = GamePoolCtrl::Instance()->EffectCount(EffectPoolType::GoldEffect);
    EXPECT_GE(coins, 5u);
    EXPECT_LE(coins, 9u);
    EXPECT_EQ(parent->transform()->childCount(), static_cast<int>(coins));
    EXPECT_EQ(AudioCtrl::Instance()->ClipAudioSource()->clip()->name(), "coin");
    // 0.75 and then 0.85 seconds lie on either side of the callback's 0.8.
    world->StepSeconds(0.75f);
    EXPECT_EQ(calls, 0);
    world->StepSeconds(0.1f);
    EXPECT_EQ(calls, 1);
    // The call can come only on a step, so it may be up to one frame of 1/60 second away, plus a
    // little for float rounding.
    EXPECT_NEAR(calledAt, 0.8f, 1.0f / 60 + 1e-4f);
    world->StepSeconds(2.0f); // every coin has landed and is parked
    // The callback belongs to the flight and not to each coin, so later landings do not repeat it.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(parent->transform()->childCount(), 0);
    // Landed coins have left the circle and hang under the container again, out of view.
    for (Transform* c : container->transform()->children())
        if (c->gameObject()->name() == "GoldEffect") EXPECT_EQ(c->position(), ConstValue::HideVec);
    // The next flights take parked coins instead of making new ones.
    for (int i = 0; i < 3; ++i) {
        // An empty callback is allowed. The two seconds after it let all coins land, as
        // overlapping flights would need more than one flight's worth.
        EffectCtrl::Instance()->PlayDiamondEffect(parent->transform(), {3, 9, 0}, {});
        world->StepSeconds(2.0f);
    }
    // New coins are made only for the shortfall: if the first flight used 5 and a later one needs
    // 9, four are added and the total is 9.
    EXPECT_LE(GamePoolCtrl::Instance()->EffectCount(EffectPoolType::GoldEffect), 9u);
}
