/*
 * Checks arrow flight on two levels. The first tests step a bare arrow between two transforms and
 * watch its position, its arrival flag and its completion callback. The later ones let an archer
 * unit shoot and walk its arrow list, so that damage, kills, gold and victory follow from the
 * landings. An arrow moves 2 units per update towards its target and counts as arrived when less
 * than about 1 unit remains. Landed arrows leave the archer's list and go back to the pool.
 */
#include "battle/Arrow.h"
#include "core/ConstValue.h"
#include "pool/GamePoolCtrl.h"

#include "battle/BattleWorld.h"

using namespace engine;

namespace {

class ArrowTest : public BattleWorld {
protected:
    Transform* Point(Vector3 p) {
        auto* go = GameObject::Create("Point");
        go->transform()->SetPosition(p);
        return go->transform();
    }
    /// Updates until arrival (at most limit times); the number of updates taken.
    static int Fly(Arrow& a, int limit = 50) {
        // Counts from 1, so the result is the number of updates including the arriving one. An
        // arrow that never arrives gives -1 and fails the expectation instead of hanging the test.
        for (int i = 1; i <= limit; ++i) {
            a.OnUpdaten();
            if (a.ReachState()) return i;
        }
        return -1;
    }
};

} // namespace

TEST_F(ArrowTest, ArrivalIsTestedAfterEachStep) {
    // Distances left after each step: for 0.5 the arrow goes to 2, then back to 0, which is 0.5
    // away; for 10 the fourth step still leaves 2; for 3.1 the first step leaves 1.1 and the
    // second 0.9.
    struct Case {
        Vector3 target;
        int updates;
    } cases[] = {
        {{0, 0, 0.5f}, 2}, // overshot by the first step (1.5 beyond), reached on the second
        {{0, 0, 10}, 5},   // the fifth step leaves no distance
        {{0, 0, 3.1f}, 2}, // within 1 after the second step
    };
    for (const auto& c : cases) {
        int done = 0;
        Arrow a(Point({0, 0, 0}), Point(c.target), CallBack([&] { ++done; }));
        // The overshooting case is stepped by hand, because the position beyond the target has to
        // be seen between the two updates.
        if (c.updates == 2 && c.target.z == 0.5f) {
            a.OnUpdaten();
            EXPECT_NEAR(a.Position().z, 2.0f, 1e-5f);
            EXPECT_EQ(done, 0);
            a.OnUpdaten();
            EXPECT_EQ(done, 1);
            continue;
        }
        EXPECT_EQ(Fly(a), c.updates) << c.target.z;
        EXPECT_EQ(done, 1);
    }
}

TEST_F(ArrowTest, LaunchPoseAndNoSecondCompletion) {
    int done = 0;
    Arrow a(Point({1, 1, 1}), Point({1, 1, 9}), CallBack([&] { ++done; }));
    GameObject* obj = a.ArrowObj();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->transform()->position(), (Vector3{1, 1, 1}));
    EXPECT_EQ(obj->transform()->localScale(), (Vector3{3, 3, 3}));
    EXPECT_NEAR(obj->transform()->up().z, -1, 1e-5f); // its up side faces the shooter
    // The direction already contains the step length: it is 2 long, not a unit vector.
    EXPECT_NEAR(a.moveDirection.z, 2, 1e-5f);
    // The 8 units between the points take four steps of 2.
    EXPECT_EQ(Fly(a), 4);
    Vector3 at = a.Position();
    // An update after arrival must neither move the arrow nor run the callback again, or one arrow
    // could deal its damage twice.
    a.OnUpdaten();
    EXPECT_EQ(a.Position(), at);
    EXPECT_EQ(done, 1);
    // Orientation is set at launch only.
    EXPECT_NEAR(obj->transform()->up().z, -1, 1e-5f);
    a.Dispose();
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_EQ(obj->transform()->position(), ConstValue::HideVec);
}

TEST_F(ArrowTest, FollowsAMovingTargetAtTwoUnitsAFrame) {
    Transform* target = Point({0, 0, 10});
    Arrow a(Point({0, 0, 0}), target, {});
    a.OnUpdaten();
    // The arrow is at (0, 0, 2), so the target now lies straight along x. Aiming anew gives (2, 0,
    // 2), while keeping the launch direction would give (0, 0, 4).
    target->SetPosition({10, 0, 2});
    a.OnUpdaten();
    EXPECT_NEAR((a.Position() - Vector3{0, 0, 2}).magnitude(), 2, 1e-4f);
    EXPECT_NEAR(a.Position().x, 2, 1e-4f);
    EXPECT_GT(Fly(a), 0);
}

TEST_F(ArrowTest, ArrowsLandOnTheShootersTargetOfTheMoment) {
    AddConfig(902, "Player13", 2, 10, 4, 3);
    AddConfig(903, "Enemy1", 1, 10, 4, 3);
    auto archer = Spawn(902, MonsterType::Enemy, {0, 0, 0});
    auto a = Spawn(903, MonsterType::Boss, {0, 0, 10});
    auto b = Spawn(903, MonsterType::Boss, {5, 0, 10});
    archer->TargetMonster = a.get();
    archer->Arrow();
    archer->TargetMonster = b.get(); // switched while the arrow flies to a
    // More walks than the flight needs, since a landed arrow leaves the list one walk later. The
    // hit takes 4 from the target held at landing, so b drops from 10 to 6.
    for (int i = 0; i < 10; ++i)
        archer->ArrowToTarget();
    EXPECT_EQ(a->BloodVaue, 10);
    EXPECT_EQ(b->BloodVaue, 6);
    EXPECT_TRUE(archer->arrowList().empty()); // recycled in the walk after arrival
}

TEST_F(ArrowTest, ALateHitAfterAKillIsDropped) {
    AddConfig(902, "Player13", 2, 10, 4, 3);
    AddConfig(903, "Enemy1", 1, 4, 4, 3);
    auto archer = Spawn(902, MonsterType::Enemy, {0, 0, 0});
    auto foe = Spawn(903, MonsterType::Boss, {0, 0, 3});
    // A second opponent keeps the battle from ending with the kill. It must also stay unhurt,
    // which shows that the late arrow is not passed on to another unit.
    auto far = Spawn(903, MonsterType::Boss, {0, 0, 40});
    archer->TargetMonster = foe.get();
    archer->Arrow();
    archer->Arrow(); // both land in the same walk
    for (int i = 0; i < 5; ++i)
        archer->ArrowToTarget();
    EXPECT_EQ(foe->BloodVaue, 0);
    EXPECT_EQ(foe->CurState, MonsterState::Die);
    EXPECT_EQ(far->BloodVaue, 4);
    // One entry means that the second landing did not pay for the same kill again.
    EXPECT_EQ(gold.size(), 1u);
    EXPECT_EQ(archer->TargetMonster, nullptr);
    EXPECT_TRUE(archer->arrowList().empty());
}

TEST_F(ArrowTest, AVictoryDuringTheWalkEndsItSafely) {
    AddConfig(902, "Player13", 2, 10, 4, 3);
    AddConfig(903, "Enemy1", 1, 4, 4, 3);
    auto archer = Spawn(902, MonsterType::Enemy, {0, 0, 0});
    auto foe = Spawn(903, MonsterType::Boss, {0, 0, 3});
    archer->TargetMonster = foe.get();
    // With a single opponent of 4 health, the first landing ends the battle while two more arrows
    // are still in the walk. The list is emptied under that walk, which has to cope with it.
    for (int i = 0; i < 3; ++i)
        archer->Arrow();
    LogCapture capture;
    archer->ArrowToTarget(); // the first landing kills the last opponent: victory
    EXPECT_TRUE(archer->arrowList().empty());
    EXPECT_EQ(archer->CurState, MonsterState::Victory);
    EXPECT_EQ(RegionCtrl::Instance()->winMonster, MonsterType::Enemy);
    EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Over);
    // The exact list also shows that the winner is announced once, although three arrows were in
    // flight.
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"the is winEnemy"});
    EXPECT_EQ(gold.size(), 1u);
    // Walking the emptied list again must change nothing, and the arrows must be back in the pool.
    archer->ArrowToTarget();
    EXPECT_EQ(GamePoolCtrl::Instance()->ParkedCount(PoolType::Arrow), 16u);
}
