// The character clip facility: clips loaded by name land in the pairs found by their
// base clip, and clearing keeps the pairs usable and unloads what nobody holds.

#include <gtest/gtest.h>

#include <memory>

#include "battle/AnimatorManager.h"
#include "common/TempDir.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/World.h"

using engine::AnimationClip;

namespace {
// Points the process-wide resources path at a temporary folder holding two small clip files and
// gives the shared manager a new pair list for each test. The base clips last 1 while the files
// say 0.5 and 0.25, so a length tells which clip a pair returned.
class AnimatorManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = engine::Application::resourcesPath();
        engine::Application::SetResourcesPath(dir_.str());
        dir_.Write("Animations/Hero/Fly.anim.json", R"({"length": 0.5, "loop": true})");
        dir_.Write("Animations/Hero/Jump.anim.json", R"({"length": 0.25})");
        world_ = std::make_unique<engine::World>();
        auto* m = AnimatorManager::Instance();
        // The manager is a singleton, so pairs filled by one test would still be there in the next
        // unless replaced here.
        m->clipOverrides = std::make_unique<AnimationClipOverrides>(2);
        for (const char* name : {"Fly", "Jump"})
            m->clipOverrides->emplace_back(AnimationClip::Create(name, 1, false), nullptr);
    }
    void TearDown() override {
        // The world goes while the temporary path is still set. The folder itself is a member and
        // outlives TearDown, so it is removed after the path has been put back.
        world_.reset();
        engine::Application::SetResourcesPath(old_);
    }

    testing_support::TempDir dir_;
    std::string old_;
    std::unique_ptr<engine::World> world_;
};
} // namespace

TEST_F(AnimatorManagerTest, LoadingByNameFillsThePairsAgainAndAgain) {
    auto* m = AnimatorManager::Instance();
    // The second round starts with filled pairs, so it fails if loading damages the base clips by
    // which pairs are found.
    for (int round = 0; round < 2; ++round) {
        m->LoadPlayerByName("Hero");
        ASSERT_NE(m->clipOverrides->Get("Fly"), nullptr) << "round " << round;
        EXPECT_FLOAT_EQ(m->clipOverrides->Get("Fly")->length, 0.5f);
        EXPECT_FLOAT_EQ(m->clipOverrides->Get("Jump")->length, 0.25f);
    }
}

TEST_F(AnimatorManagerTest, ClearingKeepsTheBaseClipsAndUnloadsUnheldClips) {
    auto* m = AnimatorManager::Instance();
    m->LoadPlayerByName("Hero");
    // A weak pointer watches the clip without keeping it loaded.
    std::weak_ptr<AnimationClip> fly = m->clipOverrides->Get("Fly");
    std::shared_ptr<AnimationClip> jump = m->clipOverrides->Get("Jump"); // still held here
    m->ClearAllClips();
    EXPECT_EQ(m->clipOverrides->Get("Fly"), nullptr);
    EXPECT_NE((*m->clipOverrides)[0].first, nullptr) << "the base clip stays";
    EXPECT_TRUE(fly.expired()) << "nothing held it: unloaded";
    // Pointer equality matters: reading the file again would give an equal clip in a different
    // object.
    EXPECT_EQ(AnimationClip::Load("Animations/Hero/Jump"), jump) << "a held clip stays cached";
}

// Two pairs are waiting, yet one message for the folder is expected, not one for each pair.
TEST_F(AnimatorManagerTest, AMissingCharacterIsReportedOnce) {
    engine::LogCapture capture;
    AnimatorManager::Instance()->LoadPlayerByName("Nobody");
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"the resources obj is null,check the path"
                                                          "Animations/Nobody"}));
}
