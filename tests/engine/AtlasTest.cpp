/*
 * Loads sprite atlases and prefabs from JSON and checks the sprites and renderers that come out.
 * The fixture points the global resources path at a temporary folder holding one atlas, and puts
 * the old path back after the test. The last test swaps a fake activity into the Android bridge
 * and shows that it goes away with its world.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/TempDir.h"
#include "engine/AndroidBridge.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/MeshRenderer.h"
#include "engine/Resources.h"
#include "engine/SpriteAtlas.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"

using namespace engine;

namespace {

class AtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is global and outlives the test, so the old value has to be kept before it is
        // replaced.
        old_ = Application::resourcesPath();
        Application::SetResourcesPath(dir_.str());
        // The third entry has a rect of two numbers instead of four, so it should be skipped with
        // an error while the two good ones still load.
        dir_.Write("Atlas/Game.asset.json", R"({"texture": "Atlas/Game.png", "pixelsPerUnit": 50,
          "sprites": [{"name": "GA_Bloodred_001", "rect": [0, 0, 64, 16], "color": [1, 0, 0]},
                      {"name": "GA_Bloodgreen_001", "rect": [0, 16, 64, 16], "pivot": [0, 0.5]},
                      {"name": "broken", "rect": [1, 2]}]})");
    }
    void TearDown() override { Application::SetResourcesPath(old_); }
    testing_support::TempDir dir_;
    std::string old_;
};

} // namespace

TEST_F(AtlasTest, SpritesByName) {
    World world;
    // The capture starts before the load, because the broken entry is reported during loading.
    LogCapture log;
    SpriteAtlas* atlas = SpriteAtlas::Load("Atlas/Game");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(SpriteAtlas::Load("Atlas/Game"), atlas); // cached
    EXPECT_EQ(atlas->spriteCount(), 2);
    auto red = atlas->GetSprite("GA_Bloodred_001");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->name(), "GA_Bloodred_001");
    EXPECT_EQ(red->texturePath, "Atlas/Game.png");
    EXPECT_EQ(red->rect, (Rect{0, 0, 64, 16}));
    // The file gives three colour numbers and no alpha, and the result still equals plain red.
    EXPECT_EQ(red->tint, Color::red());
    // Set once for the whole atlas, and handed down to the sprite.
    EXPECT_FLOAT_EQ(red->pixelsPerUnit, 50);
    EXPECT_EQ(atlas->GetSprite("GA_Bloodgreen_001")->pivot, (Vector2{0, 0.5f}));
    EXPECT_EQ(atlas->GetSprite("nope"), nullptr);
    EXPECT_EQ(atlas->GetSprites()[0], red);
    EXPECT_EQ(log.Errors().size(), 1u); // the broken entry
    EXPECT_EQ(SpriteAtlas::Load("Atlas/Missing"), nullptr);
}

TEST_F(AtlasTest, RenderersFromPrefabs) {
    World world;
    // The prefab names the atlas as "Game" without its folder, while the test above loads it as
    // "Atlas/Game".
    nlohmann::json prefab = {
        {"name", "Unit"},
        {"components",
         {{{"type", "SpriteRenderer"}, {"atlas", "Game"}, {"sprite", "GA_Bloodred_001"}, {"flipX", true}},
          {{"type", "MeshRenderer"}, {"shape", "Box"}, {"color", {0.2, 0.2, 0.2}}}}}};
    GameObject* go = Resources::Build(prefab, nullptr, false, "test");
    auto* sr = go->GetComponent<SpriteRenderer>();
    ASSERT_NE(sr, nullptr);
    ASSERT_NE(sr->sprite, nullptr);
    EXPECT_EQ(sr->sprite->name(), "GA_Bloodred_001");
    EXPECT_TRUE(sr->flipX);
    auto* mr = go->GetComponent<MeshRenderer>();
    ASSERT_NE(mr, nullptr);
    EXPECT_EQ(mr->shape, MeshShape::Box);
    EXPECT_FLOAT_EQ(mr->DrawColor().r, 0.2f);
    MaterialPropertyBlock block;
    // The block's colour takes the place of the prefab's 0.2 grey when the renderer is asked for
    // its draw colour.
    block.SetColor("_MainColor", Color(0, 1, 0, 1));
    mr->SetPropertyBlock(block);
    EXPECT_EQ(mr->DrawColor(), Color(0, 1, 0, 1));
    MaterialPropertyBlock read;
    mr->GetPropertyBlock(read);
    EXPECT_EQ(read.GetColor("_MainColor"), Color(0, 1, 0, 1));
    // A clone keeps the renderer data.
    GameObject* clone = Object::Instantiate(go);
    EXPECT_EQ(clone->GetComponent<SpriteRenderer>()->sprite, sr->sprite);
    // Green rather than grey shows that the property block is carried over too, not just the
    // prefab's values.
    EXPECT_EQ(clone->GetComponent<MeshRenderer>()->DrawColor(), Color(0, 1, 0, 1));
}

TEST(AndroidBridgeTest, AbsentOnDesktopAndFakeableInTests) {
    {
        World world;
        EXPECT_EQ(AndroidBridge::currentActivity(), nullptr);
        auto activity = std::make_shared<FakeAndroidActivity>();
        // The test keeps its own pointer to the recorder, so it can read the counts after calling
        // through the Vibrator interface.
        auto vib = std::make_shared<RecordingVibrator>();
        activity->services["vibrator"] = vib;
        AndroidBridge::SetCurrentActivity(activity);
        auto service = std::dynamic_pointer_cast<Vibrator>(
            AndroidBridge::currentActivity()->getSystemService("vibrator"));
        ASSERT_NE(service, nullptr);
        service->vibrate(20);
        service->cancel();
        EXPECT_EQ(vib->vibrations, std::vector<int64_t>{20});
        EXPECT_EQ(vib->cancels, 1);
        // A service name that was not registered gives null.
        EXPECT_EQ(AndroidBridge::currentActivity()->getSystemService("audio"), nullptr);
    }
    // The first world has ended by now, and the activity set in it must not show up in this one.
    World world;
    EXPECT_EQ(AndroidBridge::currentActivity(), nullptr);
}
