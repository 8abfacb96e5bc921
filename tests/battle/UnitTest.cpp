/*
 * Drives single battle units through building, walking, turning, striking, upgrading and removal,
 * and checks the state each step leaves behind. Every test spawns units into the world the base
 * fixture prepares, points one at another through TargetMonster, then calls one behaviour by hand,
 * so the results do not hang on a game loop. MonsterType::Enemy is the player's side here and
 * MonsterType::Boss the opposing one, which is the reverse of what the names suggest. Payouts and
 * hits are read from the fixture's gold and damage lists, which grow in call order within a test.
 */
#include <cmath>

#include "battle/Arrow.h"
#include "core/ConstValue.h"
#include "engine/AndroidBridge.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/SpriteRenderer.h"
#include "player/UserdataCtrl.h"
#include "pool/GamePoolCtrl.h"
#include "services/AudioCtrl.h"

#include "battle/BattleWorld.h"

using namespace engine;

namespace {

// Adds four small records to the base world so that the arithmetic in the tests stays easy: 10
// health, 4 attack and 3 gold each. The third argument is the attack type, 1 for melee and 2 for
// ranged.
class UnitTest : public BattleWorld {
protected:
    void SetUp() override {
        // The base set-up has to run first, since the records are added to the world it prepares.
        BattleWorld::SetUp();
        AddConfig(901, "Player1", 1, 10, 4, 3);  // player melee
        AddConfig(902, "Player13", 2, 10, 4, 3); // player ranged
        AddConfig(903, "Enemy1", 1, 10, 4, 3);   // opposing melee
        AddConfig(904, "Enemy2", 2, 10, 4, 3);   // opposing ranged
    }
};

} // namespace

TEST_F(UnitTest, ConstructionFromTheTableRecord) {
    auto dragon = Spawn(1, MonsterType::Enemy, {1, 0, 2});
    auto archer = Spawn(51, MonsterType::Boss, {0, 0, 8});
    // The expected numbers are read from the same record the unit was built from, so changing the
    // table's values does not break these checks.
    auto cfg = ConfigData::Instance()->GetMonsterConfigByID(1);
    GameObject* obj = dragon->monsterObj();
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->activeInHierarchy());
    EXPECT_EQ(obj->transform()->parent(), container->transform());
    EXPECT_EQ(obj->layer(), 8);
    EXPECT_EQ(dragon->Pos(), (Vector3{1, 0, 2}));
    EXPECT_EQ(dragon->PoolType, PoolType::Player1);
    EXPECT_EQ(dragon->BloodVaue, cfg->bloodValue);
    EXPECT_EQ(dragon->totalBloodValue, cfg->bloodValue);
    EXPECT_EQ(dragon->attackValue, cfg->reduceValue);
    EXPECT_EQ(dragon->DropGoldValue, cfg->dropGold);
    EXPECT_EQ(dragon->AttackType, 1);
    EXPECT_EQ(dragon->NextLevelID, cfg->nextLevelId);
    EXPECT_EQ(dragon->CurState, MonsterState::Idle);
    // The animator receives its own state number, not the enum's name: 5 stands for Idle here, and
    // later tests expect 1 for Run and 2 for Attack.
    EXPECT_EQ(dragon->monsterAni()->GetInteger("State"), 5);
    ASSERT_NE(dragon->monsterCollider(), nullptr);
    // A new unit's collider starts switched off, which is why the queueing tests turn colliders on
    // themselves.
    EXPECT_FALSE(dragon->monsterCollider()->enabled());
    EXPECT_EQ(dragon->arrowTrans(), nullptr);
    EXPECT_EQ(dragon->RotationValue(), Quaternion::identity());
    // The opposing side faces the player's; archers have their launch point.
    EXPECT_NEAR(archer->MonsterTrans()->forward().z, -1, 1e-5f);
    ASSERT_NE(archer->arrowTrans(), nullptr);
    EXPECT_EQ(archer->arrowTrans()->gameObject()->name(), "Arrow");
    // The layer has to hold for the parts below the unit as well as for its root object.
    for (Transform* t : archer->MonsterTrans()->children())
        EXPECT_EQ(t->gameObject()->layer(), 8);
    // Health bars: green for the player's side, red for the other, under the HUD.
    ASSERT_NE(dragon->monsterBlood(), nullptr);
    EXPECT_EQ(dragon->monsterBlood()->bloodTrans()->parent(), hud->transform());
    EXPECT_EQ(dragon->monsterBlood()->bloodImage()->sprite()->name(), "GA_Bloodgreen_001");
    EXPECT_EQ(archer->monsterBlood()->bloodImage()->sprite()->name(), "GA_Bloodred_001");
    EXPECT_FLOAT_EQ(dragon->monsterBlood()->bloodImage()->fillAmount(), 1);
}

// The bar lives in the UI camera's space, so the unit's position goes from the scene to screen
// pixels through one camera and back to a world point through the other, then 0.8 upwards. Depth
// is not compared.
TEST_F(UnitTest, HealthBarFollowsTheUnitThroughBothCameras) {
    auto dragon = Spawn(1, MonsterType::Enemy, {2, 0, 1});
    Vector3 screen = sceneCamera->WorldToScreenPoint({2, 0, 1});
    Vector3 want = uiCamera->ScreenToWorldPoint(screen) + Vector3{0, 0.8f, 0};
    Vector3 got = dragon->monsterBlood()->bloodTrans()->position();
    EXPECT_NEAR(got.x, want.x, 1e-2f);
    EXPECT_NEAR(got.y, want.y, 1e-2f);
}

TEST_F(UnitTest, ComparisonAndLife) {
    auto a = Spawn(1, MonsterType::Enemy, {0, 0, 0});
    auto b = Spawn(1, MonsterType::Enemy, {3, 0, 4});
    auto w = Spawn(51, MonsterType::Enemy, {0, 0, 0});
    // Two units of record 1 are equal although they stand apart; a unit of record 51 on the same
    // spot as the first is not.
    EXPECT_TRUE(a->Equals(b.get()));
    EXPECT_FALSE(a->Equals(w.get()));
    EXPECT_FALSE(a->Equals(nullptr));
    // Subtracting units gives the squared distance: 3 * 3 + 4 * 4 = 25, with no root taken. Ranges
    // and DisValue use the same measure.
    EXPECT_FLOAT_EQ(*a - *b, 25);
    EXPECT_TRUE(a->IsLiving());
    // The offset of 1 shows that being near the hiding place is enough to count as not living; the
    // position need not match it exactly.
    a->SetPos(ConstValue::HideVec + Vector3{1, 0, 0}); // parked, health still full
    EXPECT_FALSE(a->IsLiving());
    b->BloodVaue = 0;
    EXPECT_FALSE(b->IsLiving());
}

TEST_F(UnitTest, UnknownIdOrPoolLeavesADeadUnitAndAnErrorLine) {
    AddConfig(950, "Dragonfly", 1, 10, 1, 1);
    LogCapture capture;
    // The two failures come at different stages: 4242 has no record at all, while 950 has one
    // whose name matches no pool. Both constructors return normally, so callers have to ask
    // IsLiving or check the object. The id or name is appended to the message without a space.
    Monster ghost({0, 0, 0}, 4242, MonsterType::Enemy);
    Monster stray({0, 0, 0}, 950, MonsterType::Enemy);
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"the monster config is null4242",
                                                          "the poolType is not existDragonfly"}));
    EXPECT_FALSE(ghost.IsLiving());
    EXPECT_EQ(stray.monsterObj(), nullptr);
    EXPECT_EQ(stray.InstanceID(), 0);
}

TEST_F(UnitTest, MeleeReachIsASquaredDistanceBelowEighteen) {
    // The limit itself is out of reach: (3, 0, 3) gives 9 + 9 = 18, which is not below 18, while
    // 4.24 squared is about 17.98 and passes.
    struct Case {
        Vector3 target;
        bool reach;
    } cases[] = {{{3, 0, 3}, false}, {{4.24f, 0, 0}, true}, {{0, 0, 10}, false}};
    for (const auto& c : cases) {
        auto me = Spawn(901, MonsterType::Enemy, {0, 0, 0});
        auto foe = Spawn(903, MonsterType::Boss, c.target);
        // TargetMonster is a bare pointer, so the handle of the target has to stay in scope as
        // long as the attacker may use it.
        me->TargetMonster = foe.get();
        EXPECT_EQ(me->IsReachTarget(), c.reach) << c.target.x;
        // The check is more than a question: it also stores its answer in ReachState and switches
        // the state and the animation.
        EXPECT_EQ(me->ReachState, c.reach);
        EXPECT_EQ(me->CurState, c.reach ? MonsterState::Attack : MonsterState::Run);
        EXPECT_EQ(me->monsterAni()->GetInteger("State"), c.reach ? 2 : 1);
        me->Destroy();
        foe->Destroy();
    }
}

TEST_F(UnitTest, QueueingStopsBehindAUnitThatReachedItsTarget) {
    auto front = Spawn(901, MonsterType::Enemy, {0, 0, 2});
    auto back = Spawn(901, MonsterType::Enemy, {0, 0, 0});
    // At distance 30 the target is far outside melee reach, so a true answer for the rear unit can
    // come only from the unit in front.
    auto foe = Spawn(903, MonsterType::Boss, {0, 0, 30});
    back->TargetMonster = foe.get();
    front->SetColliderState(true);
    back->SetColliderState(true);
    // Its own collider is hit at the start of the sweep and ignored.
    back->ReachState = true;
    // The rear unit's own flag is true at this point. If the sweep counted its own collider, the
    // unit would stop behind itself and the next check would fail.
    front->ReachState = false;
    EXPECT_FALSE(back->IsReachTarget());
    EXPECT_EQ(back->CurState, MonsterState::Run);
    front->ReachState = true;
    EXPECT_TRUE(back->IsReachTarget());
    // The rear unit takes over the flag, so a further unit behind it could stop in the same way
    // and the queue grows backwards.
    EXPECT_TRUE(back->ReachState);
    EXPECT_EQ(back->CurState, MonsterState::Attack);
    // A disabled collider in front does not count.
    front->SetColliderState(false);
    EXPECT_FALSE(back->IsReachTarget());
}

TEST_F(UnitTest, UpgradedUnitsQueueToo) {
    auto t = Spawn(1, MonsterType::Enemy, {0, 0, 2});
    auto d = Spawn(1, MonsterType::Enemy, {5, 0, 0});
    // A handle instead of a plain pointer, because the object is destroyed later in the test and
    // the handle can still be asked whether it exists.
    Handle<GameObject> oldObj = t->monsterObj();
    t->UpGrade(d.get());
    EXPECT_EQ(t->MonsterID, 2);
    // The old object lives until the end of the frame, so the new one cannot have been given the
    // same address and comparing pointers is meaningful.
    EXPECT_NE(t->monsterObj(), oldObj.Get());
    EXPECT_EQ(t->monsterObj()->layer(), 8);
    EXPECT_EQ(t->Pos(), (Vector3{0, 0, 2}));
    EXPECT_EQ(t->BloodVaue, ConfigData::Instance()->GetMonsterConfigByID(2)->bloodValue);
    EXPECT_EQ(d->monsterObj(), nullptr);
    world->Step(); // the old objects go at the end of the frame
    // The new body has another instance id, so the entry made at spawning no longer leads to this
    // unit.
    EXPECT_FALSE(oldObj);
    // Registered under its new identity, it stops a unit behind it.
    RegionCtrl::Instance()->monsterDic[t->InstanceID()] = t;
    auto back = Spawn(901, MonsterType::Enemy, {0, 0, 0});
    auto foe = Spawn(903, MonsterType::Boss, {0, 0, 30});
    back->TargetMonster = foe.get();
    t->SetColliderState(true);
    t->ReachState = true;
    EXPECT_TRUE(back->IsReachTarget());
}

TEST_F(UnitTest, RangedUnitsNeverWalk) {
    auto archer = Spawn(902, MonsterType::Enemy, {0, 0, 0});
    auto foe = Spawn(903, MonsterType::Boss, {0, 0, 30});
    archer->TargetMonster = foe.get();
    // The gap is 30, or 900 squared, yet a ranged unit counts as having reached its target and a
    // move order leaves it in place.
    EXPECT_TRUE(archer->IsReachTarget());
    archer->MoveToTarget(10);
    EXPECT_EQ(archer->Pos(), Vector3::zero());
    // Facing its target it attacks; turned away it turns first.
    EXPECT_TRUE(archer->IsRotateTarget());
    EXPECT_EQ(archer->CurState, MonsterState::Attack);
    foe->SetPos({30, 0, 0});
    EXPECT_FALSE(archer->IsRotateTarget());
    // The cap of 200 turns ends the loop if the unit never comes round, so a fault shows up as a
    // failed check instead of a hang.
    for (int i = 0; i < 200 && !archer->IsRotateTarget(); ++i)
        archer->RotateToTarget(0.5f);
    EXPECT_NEAR(archer->MonsterTrans()->forward().x, 1, 1e-3f);
}

TEST_F(UnitTest, MeleeWalksTowardsItsTarget) {
    auto me = Spawn(901, MonsterType::Enemy, {0, 0, 0});
    auto foe = Spawn(903, MonsterType::Boss, {0, 0, 10});
    me->TargetMonster = foe.get();
    // The argument is the distance to cover in this call: 4 / 60, about 0.067, moves the unit by
    // just that much. disVec is the direction alone, so its z is 1 although the gap is 10.
    me->MoveToTarget(4.0f / 60);
    EXPECT_NEAR(me->Pos().z, 4.0f / 60, 1e-5f);
    EXPECT_NEAR(me->disVec.z, 1, 1e-5f);
}

TEST_F(UnitTest, AHitPaysItsShareOfTheTargetsGoldAndMeleeDoublesInSceneThree) {
    UserdataCtrl::Instance()->UpdateSceneId(3);
    auto melee = Spawn(901, MonsterType::Enemy, {0, 0, 0});
    auto archer = Spawn(902, MonsterType::Enemy, {2, 0, 0});
    auto foe = Spawn(903, MonsterType::Boss, {0, 0, 3});    // 10 health, worth 3 gold
    auto spare = Spawn(903, MonsterType::Boss, {0, 0, 40}); // keeps the battle going
    auto boss = Spawn(903, MonsterType::Boss, {0, 0, 3});
    melee->TargetMonster = foe.get();
    melee->ReduceBlood();
    ASSERT_EQ(gold.size(), 1u);
    EXPECT_EQ(gold[0].value, 2) << "4 of 10 health: 1 gold of 3, doubled";
    EXPECT_EQ(foe->BloodVaue, 6);
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].value, 4);
    archer->TargetMonster = foe.get();
    archer->Arrow();
    // Arrows advance one call at a time. The list is tested for empty before its first element is
    // read, since a landed arrow may already have been taken out.
    for (int i = 0; i < 10 && !archer->arrowList().empty() && !archer->arrowList()[0]->ReachState(); ++i)
        archer->ArrowToTarget();
    ASSERT_EQ(gold.size(), 2u);
    // After this hit 8 of 10 health are gone: 3 * 8 / 10 = 2.4 makes 2 gold in total, less the 1
    // due for the first hit. The doubling of that first payment does not count against the total.
    EXPECT_EQ(gold[1].value, 1); // arrows are never doubled
    EXPECT_EQ(refreshes, std::vector<int>{0});
    // Blows by the opposing side pay nothing.
    boss->TargetMonster = melee.get();
    boss->ReduceBlood();
    EXPECT_EQ(gold.size(), 2u);
    EXPECT_EQ(damage.size(), 3u);
}

TEST_F(UnitTest, TheHitsThatBringAUnitDownPayItsGoldWhateverTheirNumber) {
    // The expected payments follow a running total rounded to the nearest whole, each hit paying
    // the difference. With 3 health worth 7 gold the totals are 2.33, 4.67 and 7, rounded to 2, 5
    // and 7, so the hits pay 2, 3 and 2. Rounding each hit alone would pay 2 three times and lose
    // 1 gold.
    struct Case {
        const char* what;
        int health, gold;
        std::vector<int> blows;
        std::vector<int> paid;
    } cases[] = {
        {"three small hits", 10, 3, {4, 4, 4}, {1, 1, 1}},
        {"one blow", 10, 3, {10}, {3}},
        {"a blow past the last health", 10, 3, {25}, {3}},
        {"a hit on a unit already down", 10, 3, {10, 4}, {3, 0}},
        {"hits worth a fraction each", 3, 7, {1, 1, 1}, {2, 3, 2}},
        {"a strong blow after weak ones", 100, 50, {1, 1, 98}, {1, 0, 49}},
    };
    for (const Case& c : cases) {
        // The record has to be set before the spawn, because a unit copies its health and gold
        // when it is built.
        AddConfig(905, "Enemy1", 1, c.health, 4, c.gold);
        auto foe = Spawn(905, MonsterType::Boss, {0, 0, 3});
        std::vector<int> paid;
        int sum = 0;
        for (int blow : c.blows) {
            const int before = foe->BloodVaue;
            // Health must be lowered before GoldForHit is called: it takes the old health as its
            // argument and reads the new one from the unit. Clamping at 0 keeps a blow of 25 on 10
            // health from paying for more than 10.
            foe->BloodVaue = std::max(0, before - blow);
            paid.push_back(foe->GoldForHit(before));
            sum += paid.back();
        }
        EXPECT_EQ(paid, c.paid) << c.what;
        EXPECT_EQ(sum, c.gold) << c.what;
    }
}

TEST_F(UnitTest, AKillDropsTheTargetUntilTheNextCheck) {
    auto melee = Spawn(901, MonsterType::Enemy, {0, 0, 0});
    auto foe = Spawn(903, MonsterType::Boss, {0, 0, 3});
    auto next = Spawn(903, MonsterType::Boss, {0, 0, 6});
    melee->TargetMonster = foe.get();
    // Equal to one blow of the attacker, so the health lands on exactly 0.
    foe->BloodVaue = 4;
    melee->ReduceBlood();
    EXPECT_EQ(foe->BloodVaue, 0);
    EXPECT_EQ(foe->CurState, MonsterState::Die);
    EXPECT_FALSE(foe->monsterCollider()->enabled());
    EXPECT_EQ(foe->monsterBlood(), nullptr); // the bar went with the last health
    // The callback chose the next opponent (at squared distance 36), then the unit let
    // it go: it has no target until it asks again.
    EXPECT_EQ(melee->TargetMonster, nullptr);
    EXPECT_FLOAT_EQ(melee->DisValue, 36);
    // With no target set, this call asks for one first and then compares directions. The next
    // opponent lies straight ahead, hence true at once.
    EXPECT_TRUE(melee->IsRotateTarget());
    EXPECT_EQ(melee->TargetMonster, next.get());
    EXPECT_FLOAT_EQ(melee->DisValue, 36);
}

TEST_F(UnitTest, SceneFourDoublesHealthWhileTheBarStaysFull) {
    UserdataCtrl::Instance()->UpdateSceneId(4);
    auto me = Spawn(901, MonsterType::Enemy, {0, 0, 0});
    auto boss = Spawn(903, MonsterType::Boss, {0, 0, 3});
    me->RefreshProperty();
    boss->RefreshProperty(); // the bonus is the player's, but applies to whoever is refreshed
    EXPECT_EQ(me->BloodVaue, 20);
    EXPECT_EQ(me->totalBloodValue, 10);
    boss->TargetMonster = me.get();
    // Each blow takes 4 from the doubled 20. The bar divides by the undoubled total of 10 and is
    // capped, so it shows full at 16 and 12 and first drops at 8, to 0.8.
    for (int hp : {16, 12, 8}) {
        boss->ReduceBlood();
        EXPECT_EQ(me->BloodVaue, hp);
        EXPECT_FLOAT_EQ(me->monsterBlood()->bloodImage()->fillAmount(), std::min(1.0f, hp / 10.0f));
    }
    UserdataCtrl::Instance()->UpdateSceneId(5);
    // A refresh starts again from the record: attack goes from 4 to 8, and health returns to 10
    // from the 8 that was left.
    me->RefreshProperty();
    EXPECT_EQ(me->attackValue, 8);
    EXPECT_EQ(me->BloodVaue, 10);
}

TEST_F(UnitTest, HitsVibrateOnAndroidAndHurtArchers) {
    auto activity = std::make_shared<FakeAndroidActivity>();
    auto vib = std::make_shared<RecordingVibrator>();
    activity->services["vibrator"] = vib;
    AndroidBridge::SetCurrentActivity(activity);
    auto me = Spawn(901, MonsterType::Enemy, {0, 0, 0});
    auto foe = Spawn(904, MonsterType::Boss, {0, 0, 3});
    Spawn(903, MonsterType::Boss, {0, 0, 30});
    me->TargetMonster = foe.get();
    me->ReduceBlood(); // desktop: no vibration
    EXPECT_TRUE(vib->vibrations.empty());
    EXPECT_EQ(AudioCtrl::Instance()->ClipAudioSource()->clip()->name(), "hurt");
    Application::SetPlatform(RuntimePlatform::Android);
    me->ReduceBlood();
    // A single entry proves that the earlier blow, struck before the platform changed, added
    // nothing.
    EXPECT_EQ(vib->vibrations, std::vector<int64_t>{20});
    // The platform is a process-wide setting, so it is put back for the tests that run after this
    // one.
    Application::SetPlatform(RuntimePlatform::LinuxPlayer);
}

TEST_F(UnitTest, AHitFlashesTheTargetRed) {
    auto me = Spawn(1, MonsterType::Enemy, {0, 0, 0});
    auto foe = Spawn(101, MonsterType::Boss, {0, 0, 3});
    auto* picture = foe->monsterObj()->GetComponent<SpriteRenderer>();
    ASSERT_NE(picture, nullptr);
    me->TargetMonster = foe.get();
    me->ReduceBlood();
    EXPECT_EQ(picture->color, Color::red());
    // The two steps bracket the flash: still red after 0.1 seconds, white again by 0.15.
    world->StepSeconds(0.1f);
    EXPECT_EQ(picture->color, Color::red());
    world->StepSeconds(0.05f);
    EXPECT_EQ(picture->color, Color::white());
}

TEST_F(UnitTest, DestroyAndDispose) {
    auto me = Spawn(902, MonsterType::Enemy, {0, 0, 0});
    auto foe = Spawn(903, MonsterType::Boss, {0, 0, 20});
    me->TargetMonster = foe.get();
    me->Arrow();
    ASSERT_EQ(me->arrowList().size(), 1u);
    Handle<GameObject> arrow = me->arrowList()[0]->ArrowObj();
    Handle<GameObject> obj = me->monsterObj();
    me->Destroy();
    EXPECT_TRUE(me->arrowList().empty());
    // The arrow is switched off but still exists, whereas the unit's own body is really destroyed
    // once the frame ends.
    EXPECT_FALSE(arrow->activeSelf()); // back in its pool
    EXPECT_EQ(me->MonsterTrans(), nullptr);
    world->Step();
    EXPECT_FALSE(obj);
    // Counted just before the call, since the pool may already hold parked objects. Dispose
    // returns the body to its pool, where Destroy removes it for good.
    size_t parked = GamePoolCtrl::Instance()->ParkedCount(PoolType::Enemy1);
    foe->Dispose();
    EXPECT_EQ(GamePoolCtrl::Instance()->ParkedCount(PoolType::Enemy1), parked + 1);
    EXPECT_FALSE(foe->IsLiving());
}

TEST_F(UnitTest, DeadTargetsAndDeadAttackersGiveTheirTargetsUp) {
    enum class Act { Reach, Shoot, Strike };
    // selfDead and targetDead set the scene; the three flags after them are what must follow. The
    // outcomes differ by action: a walker with a dead target lets it go without marking it as
    // dying, while a shooter or striker marks it too.
    struct Case {
        const char* name;
        Act act;
        bool selfDead, targetDead;
        bool selfDies, targetDies, targetCleared;
    } cases[] = {
        {"walker, dead target", Act::Reach, false, true, false, false, true},
        {"walker, dead itself", Act::Reach, true, false, true, false, true},
        {"archer, dead target", Act::Shoot, false, true, false, true, true},
        {"archer, dead itself", Act::Shoot, true, false, true, false, false},
        {"striker, dead itself", Act::Strike, true, false, true, false, false},
        {"striker, dead target", Act::Strike, false, true, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MonsterType> asks;
        Monster me({0, 0, 0}, c.act == Act::Shoot ? 902 : 901, MonsterType::Enemy,
                   Delegate<MonsterType>([&](MonsterType side) { asks.push_back(side); }));
        Monster foe({0, 0, 3}, 903, MonsterType::Boss);
        // Switched on here because it starts off; otherwise the collider check at the end could
        // not tell who switched it off.
        foe.SetColliderState(true);
        me.TargetMonster = &foe;
        me.DisValue = 9;
        // This shot has to come before anyone is marked dead, or it would take the give-up path
        // itself.
        if (c.act == Act::Shoot) me.Arrow(); // one arrow in flight
        if (c.selfDead) me.BloodVaue = 0;
        if (c.targetDead) foe.BloodVaue = 0;
        int foeHealth = foe.BloodVaue;
        damage.clear();
        switch (c.act) {
        case Act::Reach:
            EXPECT_TRUE(me.IsReachTarget());
            break;
        case Act::Shoot:
            me.Arrow();
            break;
        case Act::Strike:
            me.ReduceBlood();
            break;
        }
        EXPECT_EQ(asks, std::vector<MonsterType>{MonsterType::Enemy});
        // Forgetting the old distance matters: a stale 9 could make a farther new opponent look
        // worse than a target that is gone.
        EXPECT_EQ(me.DisValue, FLT_MAX);
        EXPECT_EQ(me.CurState == MonsterState::Die, c.selfDies);
        EXPECT_EQ(foe.CurState == MonsterState::Die, c.targetDies);
        EXPECT_EQ(me.TargetMonster == nullptr, c.targetCleared);
        EXPECT_EQ(foe.BloodVaue, foeHealth);
        EXPECT_TRUE(damage.empty());
        if (c.act == Act::Reach) EXPECT_TRUE(me.ReachState);
        // A dead archer loses its arrow in flight. A living one with a dead target keeps that
        // arrow but does not fire a second.
        if (c.act == Act::Shoot) EXPECT_EQ(me.arrowList().size(), c.selfDead ? 0u : 1u);
        // Only a blow that finds its target dead switches the target's collider off.
        EXPECT_EQ(foe.monsterCollider()->enabled(), !(c.act == Act::Strike && c.targetDead));
        me.Destroy();
        foe.Destroy();
    }
}

TEST_F(UnitTest, AnUpgradeWithoutANextRecordChangesNothing) {
    auto top = Spawn(901, MonsterType::Enemy, {0, 0, 0}); // its next level is -1
    auto other = Spawn(901, MonsterType::Enemy, {2, 0, 0});
    GameObject* obj = top->monsterObj();
    LogCapture capture;
    // The next record is looked up before either unit is touched, so a failed upgrade does not use
    // up the other unit.
    top->UpGrade(other.get());
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"the monster config is null-1"});
    EXPECT_EQ(top->MonsterID, 901);
    EXPECT_EQ(top->monsterObj(), obj);
    EXPECT_NE(other->monsterObj(), nullptr);
    EXPECT_TRUE(top->IsLiving());
}
