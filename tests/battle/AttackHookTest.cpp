/*
 * Checks how animation state callbacks become attack events, and how the animator manager and its
 * clip pairs respond to simple calls. The first test lets the world play a unit's attack animation
 * and counts the start and hit events by frame. The next two call the hooks by hand with made-up
 * play positions, which reaches exact moments that frame stepping would miss. The rest drive the
 * manager and a pair list directly. Events arrive in the lists of the battle fixture.
 */
#include "battle/AnimatorManager.h"
#include "battle/AttackMachineBehaviour.h"
#include "battle/CustomMachineBehaviour.h"

#include "battle/BattleWorld.h"

using namespace engine;

namespace {

class AttackHookTest : public BattleWorld {
protected:
    // The hooks alone: no battle flow steps the units or declares a winner.
    void SetUp() override {
        BattleWorld::SetUp();
        // Has to follow the base set-up, which prepares the battle objects this state is set on.
        GameCtrl::Instance()->SetGameStating(GameState::Over);
    }
    // Builds the state a hook receives. The time is in clip lengths: 0.99 is just before the end
    // of a play and 1.02 just past it.
    AnimatorStateInfo At(float t) {
        AnimatorStateInfo info;
        info.name = "Attack";
        info.normalizedTime = t;
        return info;
    }
};

} // namespace

TEST_F(AttackHookTest, ThreeCyclesGiveThreeStartsAndThreeHits) {
    // An eighth is exact in binary, so eight updates add up to exactly 1 and the hit frame does
    // not depend on rounding.
    world->SetFrameTime(0.125f); // the melee attack clip lasts 1 s: eight updates a cycle
    auto unit = Spawn(1, MonsterType::Enemy, {0, 0, 0});
    unit->UpdatedAnimationState(MonsterState::Attack);
    int id = unit->InstanceID();
    world->StepFrames(1);
    EXPECT_EQ(starts, std::vector<int>{id});
    EXPECT_TRUE(hits.empty());
    // The first frame only entered the state, so seven more bring the play to 7 x 0.125 = 0.875.
    world->StepFrames(7);
    EXPECT_TRUE(hits.empty()); // at 0.875
    world->StepFrames(1);
    EXPECT_EQ(hits, std::vector<int>{id}); // the end of the first cycle
    world->StepFrames(18);                 // two more cycles of entry + eight updates
    // So far 1 + 7 + 1 + 18 = 27 frames have run, which is three cycles of one entry frame and
    // eight updates.
    EXPECT_EQ(starts.size(), 3u);
    EXPECT_EQ(hits.size(), 3u);
    world->StepFrames(1);
    EXPECT_EQ(starts.size(), 4u);
    // Leaving the state in mid-cycle reports no hit for it.
    world->StepFrames(4);
    // Four updates after the fourth entry the play is at about half, so this start never gets its
    // hit. Starts may therefore outnumber hits.
    unit->UpdatedAnimationState(MonsterState::Run);
    world->StepFrames(20);
    EXPECT_EQ(hits.size(), 3u);
    EXPECT_EQ(starts.size(), 4u);
    // Returning to the attack counts as a new start and does not resume the abandoned cycle.
    unit->UpdatedAnimationState(MonsterState::Attack);
    world->StepFrames(1);
    EXPECT_EQ(starts.size(), 5u);
}

TEST_F(AttackHookTest, HitOnlyOnceThePlayPassesTheEnd) {
    auto unit = Spawn(1, MonsterType::Enemy, {0, 0, 0});
    Animator& animator = *unit->monsterAni();
    AttackMachineBehaviour hook;
    // Entering finds the unit through the animator and keeps its id, which later events carry.
    hook.OnStateEnter(animator, At(0), 0);
    EXPECT_EQ(hook.monsterInstanceId, unit->InstanceID());
    EXPECT_FALSE(hook.exitState);
    EXPECT_EQ(starts.size(), 1u);
    hook.OnStateUpdate(animator, At(0.99f), 0);
    EXPECT_TRUE(hits.empty());
    hook.OnStateUpdate(animator, At(1.02f), 0);
    EXPECT_EQ(hits.size(), 1u);
    // The play stays beyond the end for several frames, so the hook has to remember that it has
    // reported this cycle.
    hook.OnStateUpdate(animator, At(1.1f), 0);
    hook.OnStateMove(animator, At(1.1f), 0);
    EXPECT_EQ(hits.size(), 1u);
    hook.OnStateExit(animator, At(1.1f), 0);
    EXPECT_TRUE(hook.exitState);
    // A new entry clears the exit flag left by the previous play, so one hook object can serve
    // many cycles.
    hook.OnStateEnter(animator, At(0), 0);
    EXPECT_EQ(starts.size(), 2u);
    EXPECT_FALSE(hook.exitState);
}

TEST_F(AttackHookTest, BaseHooksReportEnterAndExit) {
    auto unit = Spawn(1, MonsterType::Enemy, {0, 0, 0});
    unit->monsterObj()->SetName("enemy3");
    Animator& animator = *unit->monsterAni();
    CustomMachineBehaviour hook;
    LogCapture capture;
    hook.OnStateEnter(animator, At(0), 0);
    EXPECT_EQ(hook.activeAnimator.Get(), &animator);
    hook.OnStateUpdate(animator, At(0.5f), 0);
    hook.OnStateExit(animator, At(1), 0);
    // Three hooks ran but two messages are expected. The second ends in the type name of the state
    // info, not in its contents.
    EXPECT_EQ(capture.Errors(),
              (std::vector<std::string>{"enemy3", "the animation is existengine.AnimatorStateInfo"}));
}

TEST_F(AttackHookTest, AnimatorManagerNeedsAnAnimator) {
    LogCapture capture;
    auto* manager = AnimatorManager::Instance();
    manager->PlayAnimation(PlayerAnimationState::Jump);
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"the animatior is null"});
    auto unit = Spawn(1, MonsterType::Enemy, {0, 0, 0});
    manager->animator = unit->monsterAni();
    // The order matters: None sends no value of its own, so the 3 expected for it is the one left
    // by Fly_Rotate.
    struct Case {
        PlayerAnimationState state;
        int value;
    } cases[] = {{PlayerAnimationState::Idel, 0},
                 {PlayerAnimationState::Jump, 1},
                 {PlayerAnimationState::Fly, 2},
                 {PlayerAnimationState::Fly_Rotate, 3},
                 {PlayerAnimationState::None, 3}};
    for (const auto& c : cases) {
        manager->PlayAnimation(c.state);
        EXPECT_EQ(unit->monsterAni()->GetInteger("State"), c.value);
    }
    // Drops the message of the first call so that the next comparison sees just the loading error.
    capture.Clear();
    manager->LoadPlayerByName("Nobody");
    EXPECT_EQ(capture.Errors(),
              std::vector<std::string>{"the resources obj is null,check the pathAnimations/Nobody"});
}

TEST(AnimationClipOverridesTest, ReadAndWriteByBaseName) {
    // The argument reserves room and creates no pairs: the size is 2 at the end, not 4.
    AnimationClipOverrides overrides(4);
    auto run = AnimationClip::Create("Run", 1, true);
    auto fly = AnimationClip::Create("Fly", 2, true);
    overrides.emplace_back(run, nullptr);
    overrides.emplace_back(fly, nullptr);
    EXPECT_EQ(overrides.Get("Run"), nullptr);
    auto fast = AnimationClip::Create("FastRun", 0.5f, true);
    // The key is the name of the base clip. The replacement's own name, FastRun, plays no part in
    // the lookup.
    overrides.Set("Run", fast);
    overrides.Set("Swim", fast); // no pair: nothing
    EXPECT_EQ(overrides.Get("Run"), fast);
    // Null has two meanings here: no such pair, or a pair without a replacement. The size check
    // below shows that setting an unknown name added nothing.
    EXPECT_EQ(overrides.Get("Swim"), nullptr);
    EXPECT_EQ(overrides.size(), 2u);
}
