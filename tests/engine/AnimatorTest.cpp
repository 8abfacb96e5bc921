/*
 * Drives animators frame by frame from small JSON controllers in a temporary resources folder, and
 * checks state selection, hook calls, clip overrides and error reports. A recording hook named in
 * those controllers appends its calls to a list through a global pointer, which the fixture aims
 * at its own vector while a test runs. Tests set parameters, step the world by a fixed frame time,
 * then compare the list, the hooks' counters or the current state info. The resources path and the
 * hook's registration must be in place before a controller is loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/TempDir.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"

using namespace engine;

namespace {

// The engine builds the hooks from the controller file, so this pointer is their way to the
// fixture's list. Null between tests, when Log writes nothing.
std::vector<std::string>* g_calls = nullptr;

/// Writes "<event> <state> <normalizedTime>" for every hook call.
class RecordingHook : public StateMachineBehaviourOf<RecordingHook> {
public:
    static constexpr const char* kTypeName = "RecordingHook";
    int entries = 0;     // per-animator state
    std::string tag;     // from the controller file
    // A negative value turns replaying off.
    float replayAt = -1; // replays the state when reached
    // Missing keys fall back to the defaults: Run's hook, which gives a type alone, gets an empty
    // tag and no replay.
    void Load(const nlohmann::json& d) override {
        tag = d.value("tag", std::string());
        replayAt = d.value("replayAt", -1.0f);
    }
    void Log(const char* ev, const AnimatorStateInfo& info) {
        if (g_calls)
            g_calls->push_back(std::string(ev) + " " + std::string(info.name) + " " +
                               Fmt(info.normalizedTime));
    }
    // Two decimals hide the rounding error of summed frame times, so the expected lines can be
    // compared as exact text.
    static std::string Fmt(float t) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", t);
        return buf;
    }
    void OnStateEnter(Animator& a, const AnimatorStateInfo& info, int) override {
        ++entries;
        Log("enter", info);
    }
    void OnStateUpdate(Animator& a, const AnimatorStateInfo& info, int layer) override {
        Log("update", info);
        // Without the test for a negative replayAt, the default of -1 would restart the state on
        // the first update.
        if (replayAt >= 0 && info.normalizedTime >= replayAt) a.Play(info.name, layer, 0);
    }
    void OnStateExit(Animator& a, const AnimatorStateInfo& info, int) override { Log("exit", info); }
    void OnStateMove(Animator& a, const AnimatorStateInfo& info, int) override { Log("move", info); }
    void OnStateIK(Animator& a, const AnimatorStateInfo& info, int) override { Log("ik", info); }
};

/// Sets the animator's "State" parameter in Update, before the animation phase.
class StateSetter : public ComponentOf<StateSetter, Behaviour> {
public:
    static constexpr const char* kTypeName = "StateSetter";
    int value = -1;
    void Update() override {
        // Written again on each Update while value is 0 or more; -1 leaves the parameter alone.
        // The Animator must sit on the same object.
        if (value >= 0) GetComponent<Animator>()->SetInteger("State", value);
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = Application::resourcesPath();
        Application::SetResourcesPath(dir_.str());
        // State's default of 5 matches the transition to Idle, so an untouched animator rests
        // there; 1 selects Run and 2 selects Attack. Idle has a length of its own and no clip or
        // hook, so it adds nothing to the call list.
        dir_.Write("Anim/Unit.asset.json", R"({
          "parameters": [{"name": "State", "type": "int", "default": 5}],
          "clips": {"Attack": {"length": 0.5, "loop": false}, "Run": {"length": 1, "loop": true}},
          "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
            {"name": "Idle", "length": 2, "loop": true},
            {"name": "Run", "clip": "Run", "behaviours": [{"type": "RecordingHook"}]},
            {"name": "Attack", "clip": "Attack", "behaviours": [{"type": "RecordingHook", "tag": "atk"}]}],
           "transitions": [
            {"from": "Any", "to": "Idle", "conditions": [{"parameter": "State", "threshold": 5}]},
            {"from": "Any", "to": "Run", "conditions": [{"parameter": "State", "threshold": 1}]},
            {"from": "Any", "to": "Attack", "conditions": [{"parameter": "State", "threshold": 2}]}]}]})");
        g_calls = &calls_;
        world_ = std::make_unique<World>();
        world_->SetFrameTime(0.1f);
        StateMachineBehaviourRegistry::Register<RecordingHook>();
    }
    // The world goes first, while the call list and the resources path are still in place for
    // anything that runs as its objects are destroyed.
    void TearDown() override {
        world_.reset();
        g_calls = nullptr;
        Application::SetResourcesPath(old_);
    }
    // The controller is found through the path set here, after the component was added; callers
    // may set parameters or ask for the controller before the first step.
    Animator* MakeAnimator() {
        auto* go = GameObject::Create("Unit");
        auto* a = go->AddComponent<Animator>();
        a->controllerPath = "Anim/Unit";
        return a;
    }

    testing_support::TempDir dir_;
    std::string old_;
    std::vector<std::string> calls_;
    std::unique_ptr<World> world_;
};

} // namespace

TEST_F(AnimatorTest, IntegerParameterSelectsTheStateAndHooksSeeNormalizedTime) {
    Animator* a = MakeAnimator();
    world_->Step();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    a->SetInteger("State", 2);
    world_->StepFrames(7); // 0.5 s clip at 0.1 s frames: entry frame, then 0.2 per frame
    // One entry and six updates of 0.1 / 0.5 = 0.2 make 13 lines ending at 1.20. A State that
    // stays at 2 does not enter Attack again, and no ik call is expected.
    std::vector<std::string> want = {"enter Attack 0.00",  "update Attack 0.20", "move Attack 0.20",
                                     "update Attack 0.40", "move Attack 0.40",   "update Attack 0.60",
                                     "move Attack 0.60",   "update Attack 0.80", "move Attack 0.80",
                                     "update Attack 1.00", "move Attack 1.00",   "update Attack 1.20",
                                     "move Attack 1.20"};
    EXPECT_EQ(calls_, want); // time grows past 1 although the clip does not loop
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    EXPECT_FALSE(info.loop);
    calls_.clear();
    a->SetInteger("State", 1);
    world_->Step();
    // The exit carries the last time reached, 1.20, without advancing it, and the new state gets
    // no update in its entry frame.
    EXPECT_EQ(calls_, (std::vector<std::string>{"exit Attack 1.20", "enter Run 0.00"}));
}

TEST_F(AnimatorTest, PlayInsideAHookRestartsTheStateNextFrameAsANewEntry) {
    dir_.Write("Anim/Loop.asset.json", R"({"parameters": [],
      "layers": [{"states": [{"name": "Attack", "length": 0.5,
        "behaviours": [{"type": "RecordingHook", "replayAt": 1.0}]}]}]})");
    auto* go = GameObject::Create("Unit");
    auto* a = go->AddComponent<Animator>();
    a->controllerPath = "Anim/Loop";
    // 0.125 / 0.5 is exactly 0.25 in binary, so the fourth update lands on 1.0 and triggers the
    // replay without rounding doubt.
    world_->SetFrameTime(0.125f);
    // Entries fall on frames 1, 6, 11 and 16; the last one has no exit yet, hence four enters and
    // three exits.
    world_->StepFrames(16); // three cycles of an entry frame and four updates, then the fourth entry
    int enters = 0, exits = 0;
    for (auto& c : calls_) {
        enters += c.rfind("enter", 0) == 0;
        exits += c.rfind("exit", 0) == 0;
    }
    EXPECT_EQ(enters, 4);
    EXPECT_EQ(exits, 3);
    // The count reaches 4 because a replay keeps the same hook object.
    EXPECT_EQ(a->GetBehaviour<RecordingHook>()->entries, 4);
}

TEST_F(AnimatorTest, EvaluatedAfterUpdateSoAParameterSetInUpdateActsThatFrame) {
    Animator* a = MakeAnimator();
    auto* setter = a->gameObject()->AddComponent<StateSetter>();
    world_->Step();
    setter->value = 2;
    // A single step is the point: were animators evaluated before Update, Idle would still be
    // current below.
    world_->Step();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Attack"));
}

TEST_F(AnimatorTest, EveryAnimatorHasItsOwnHooksAndDesignerData) {
    Animator* a = MakeAnimator();
    Animator* b = MakeAnimator();
    a->SetInteger("State", 2);
    world_->Step();
    auto ha = a->GetBehaviours<RecordingHook>(); // Run's hook, then Attack's
    auto hb = b->GetBehaviours<RecordingHook>();
    ASSERT_EQ(ha.size(), 2u);
    ASSERT_EQ(hb.size(), 2u);
    EXPECT_EQ(ha[1]->entries, 1);
    EXPECT_EQ(hb[1]->entries, 0);
    // Clones get fresh hooks that carry the designer properties.
    GameObject* clone = Object::Instantiate(a->gameObject());
    world_->Step();
    auto hc = clone->GetComponent<Animator>()->GetBehaviours<RecordingHook>();
    ASSERT_EQ(hc.size(), 2u);
    EXPECT_NE(hc[1], ha[1]);
    EXPECT_EQ(hc[1]->tag, "atk");
    // The clone has run a frame, yet its count is 0: it copied neither the original's count of 1
    // nor its State of 2, which would have entered Attack.
    EXPECT_EQ(hc[1]->entries, 0);
}

TEST_F(AnimatorTest, ReenablingRestartsFromTheDefaultStateWithDefaultParameters) {
    Animator* a = MakeAnimator();
    a->SetInteger("State", 1);
    world_->Step();
    ASSERT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Run"));
    a->gameObject()->SetActive(false);
    world_->Step();
    a->gameObject()->SetActive(true);
    // Read before the next step, so the reset to 5 must already be done when SetActive returns.
    EXPECT_EQ(a->GetInteger("State"), 5);
    world_->Step();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, OverrideControllerReplacesClipLengths) {
    Animator* a = MakeAnimator();
    ASSERT_NE(a->runtimeAnimatorController(), nullptr);
    auto ov = std::make_shared<AnimatorOverrideController>(a->runtimeAnimatorController());
    std::vector<AnimatorOverrideController::ClipPair> pairs;
    ov->GetOverrides(pairs);
    // One pair for each clip in the file, Attack and Run; Idle has no clip to replace.
    ASSERT_EQ(pairs.size(), 2u);
    ov->Set("Attack", AnimationClip::Create("FastAttack", 0.25f, true));
    a->SetOverrideController(ov);
    a->SetInteger("State", 2);
    // The first frame enters Attack at 0, the second advances it by 0.1 / 0.25 = 0.4.
    world_->StepFrames(2);
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_FLOAT_EQ(info.length, 0.25f);
    EXPECT_NEAR(info.normalizedTime, 0.4f, 1e-5f);
    // Overrides changed later reach the animator too.
    ov->Set("Attack", AnimationClip::Create("SlowAttack", 2, false));
    // No step lies between, so the length is looked up through the override at the time of the
    // call.
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 2);
}

TEST_F(AnimatorTest, BadDataIsReportedAndLeavesAQuietAnimator) {
    // Two faults in one file: a hook type that was never registered and a transition to a state
    // that does not exist. With no defaultState given, the first state, A, is still entered.
    dir_.Write("Anim/Bad.asset.json", R"({"parameters": [],
      "layers": [{"states": [{"name": "A", "behaviours": [{"type": "NoSuchHook"}]}],
                  "transitions": [{"from": "Any", "to": "Missing"}]}]})");
    LogCapture log;
    auto* go = GameObject::Create("Unit");
    auto* a = go->AddComponent<Animator>();
    a->controllerPath = "Anim/Bad";
    world_->Step();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
    auto* b = GameObject::Create("Other")->AddComponent<Animator>();
    b->controllerPath = "Anim/Missing";
    world_->Step();
    b->SetInteger("State", 1);
    b->Play("A");
    auto errors = log.Errors();
    // The exact count also shows that SetInteger and Play on an animator without a controller log
    // nothing further.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "unknown state behaviour type NoSuchHook in Bad");
    EXPECT_EQ(errors[2], "the animator controller is missing: Anim/Missing");
}
